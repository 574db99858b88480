// The run-time's debugger commands, asked through the command road: what the
// debugger holds, the coverage counts and the reports, and their clearing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runtime/runtime_state.h"
#include "tests/support/command_call.h"
#include "tests/support/module_fixture.h"

using testing_support::ask;
using testing_support::field_names;
using testing_support::ModuleTest;
using testing_support::Owned;
using testing_support::text_of;

namespace {

// Isolates each test from reports left in the run-time state, which outlives a single test. The
// reports are set aside after the base set-up and put back before the base tear-down, so
// ModuleTest sees the list it left.
class DebugCommands : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    saved_reports_ = host::runtime().reports;
    host::runtime().reports.clear();
  }
  void TearDown() override {
    host::runtime().reports = saved_reports_;
    ModuleTest::TearDown();
  }

  // Sends one debugger command and hands over the reply, which the caller then owns. An error is
  // recorded without ending the test, so callers check the value before reading a struct from it.
  static Owned command(const char* name) {
    testing_support::Reply r = ask({"sf_debug_api", name});
    EXPECT_EQ(r.error, "") << name;
    return std::move(r.value);
  }

  static double number(const mxArray* s, size_t i, const char* field) {
    return mxGetScalar(mxGetField_700(s, i, field));
  }

 private:
  std::vector<host::RuntimeReport> saved_reports_;
};

TEST_F(DebugCommands, CoverageListsEveryCountAndClears) {
  // Counts from earlier tests would change the number of elements and the total, so the map starts
  // empty.
  host::runtime().coverage.clear();
  // The key's parts follow the order of the reply's fields: machine 1, chart 2, instance 3, the
  // kind, script 0, point 4, outcome 1. The count 7 is the mapped value.
  host::runtime().coverage[{1, 2, 3, SF_COV_FOR, 0, 4, 1}] = 7;
  host::runtime().coverage[{1, 2, 3, SF_COV_DECISION, 0, 5, 0}] = 2;
  // Compared after the inner scope has closed, when the replies held in it are destroyed.
  size_t before = stray_arrays();
  {
    Owned a = command("coverage");
    ASSERT_TRUE(a && mxIsStruct(a.get()));
    EXPECT_EQ(field_names(a.get()), (std::vector<std::string>{"machine", "chart", "instance", "kind", "script",
                                                              "point", "outcome", "count"}));
    ASSERT_EQ(mxGetNumberOfElements(a.get()), 2u);
    double total = 0;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(number(a.get(), i, "machine"), 1);
      EXPECT_EQ(number(a.get(), i, "chart"), 2);
      EXPECT_EQ(number(a.get(), i, "instance"), 3);
      // The kind tells which entry this is, so the test does not depend on the order in which the
      // counts are listed.
      bool is_for = number(a.get(), i, "kind") == static_cast<double>(SF_COV_FOR);
      EXPECT_EQ(number(a.get(), i, "point"), is_for ? 4 : 5);
      EXPECT_EQ(number(a.get(), i, "outcome"), is_for ? 1 : 0);
      EXPECT_EQ(number(a.get(), i, "count"), is_for ? 7 : 2);
      total += number(a.get(), i, "count");
    }
    // 7 + 2 shows that both entries were listed. The same entry twice would pass the checks in the
    // loop but give 14 or 4.
    EXPECT_EQ(total, 9);
    Owned cleared = command("clear_coverage");
    // The clearing command answers with the number of entries it removed.
    EXPECT_EQ(mxGetScalar(cleared.get()), 2);
    EXPECT_TRUE(host::runtime().coverage.empty());
    EXPECT_EQ(mxGetNumberOfElements(command("coverage").get()), 0u);
  }
  EXPECT_EQ(stray_arrays(), before);
}

TEST_F(DebugCommands, ReportsListKindAndTextOldestFirstAndClear) {
  host::add_report("non_integer_error", "first");
  host::add_report("divide_by_zero_error", "second");
  Owned a = command("reports");
  ASSERT_TRUE(a && mxIsStruct(a.get()));
  EXPECT_EQ(field_names(a.get()), (std::vector<std::string>{"kind", "text"}));
  ASSERT_EQ(mxGetNumberOfElements(a.get()), 2u);
  EXPECT_EQ(text_of(mxGetField_700(a.get(), 0, "kind")), "non_integer_error");
  EXPECT_EQ(text_of(mxGetField_700(a.get(), 0, "text")), "first");
  EXPECT_EQ(text_of(mxGetField_700(a.get(), 1, "kind")), "divide_by_zero_error");
  EXPECT_EQ(mxGetScalar(command("clear_reports").get()), 2);
  EXPECT_TRUE(host::runtime().reports.empty());
}

// Two blocks of the same chart have to share one registration: a single element for chart file 5,
// with both paths in its instances cell in the order the blocks were added.
TEST_F(DebugCommands, ChartsListWhatStartedBlocksRegistered) {
  engine().add_block(testing_support::chart_block("Brimlow", 5, "M/Link/Decoder"));
  engine().add_block(testing_support::chart_block("Brimlow", 5, "M/Other/Decoder"));
  engine().start();
  Owned a = command("charts");
  ASSERT_TRUE(a && mxIsStruct(a.get()));
  EXPECT_EQ(field_names(a.get()),
            (std::vector<std::string>{"machine", "chart", "chartFileNumber", "dataCount", "data", "instances"}));
  // Compared with the run-time's own list and not with a fixed number, since other charts may be
  // registered too. The loop skips those.
  ASSERT_EQ(mxGetNumberOfElements(a.get()), host::runtime().charts.size());
  size_t found = 0;
  for (size_t i = 0; i < mxGetNumberOfElements(a.get()); ++i) {
    if (number(a.get(), i, "chartFileNumber") != 5) continue;
    ++found;
    EXPECT_EQ(number(a.get(), i, "dataCount"), 2);
    const mxArray* data = mxGetField_700(a.get(), i, "data");
    ASSERT_TRUE(data && mxIsCell(data) && mxGetNumberOfElements(data) == 2);
    EXPECT_EQ(text_of(mxGetCell_700(data, 0)), "frameIn");
    EXPECT_EQ(text_of(mxGetCell_700(data, 1)), "frameOut");
    const mxArray* instances = mxGetField_700(a.get(), i, "instances");
    ASSERT_TRUE(instances && mxIsCell(instances) && mxGetNumberOfElements(instances) == 2);
    EXPECT_EQ(text_of(mxGetCell_700(instances, 0)), "M/Link/Decoder");
    EXPECT_EQ(text_of(mxGetCell_700(instances, 1)), "M/Other/Decoder");
  }
  // A chart registered once per block would give 2 here, and a missing one 0, which the loop alone
  // would let pass.
  EXPECT_EQ(found, 1u);
  engine().terminate();
  EXPECT_EQ(mxGetNumberOfElements(command("charts").get()), 0u) << "the global end releases every registration";
}

}  // namespace
