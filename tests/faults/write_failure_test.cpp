// A write that the host fails on demand takes the road of a real one that
// finds the disk full: the same message and exit status, and the file that
// was to be replaced left as it was, with nothing beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "cli/exit_status.h"
#include "sim/fmu/export_fmu.h"
#include "sim/observers/call_log.h"
#include "sim/run.h"
#include "tests/faults/roads.h"
#include "tests/support/module_fixture.h"

using testing_support::RoadFolder;

namespace {

// One output of a run that writes it to a file; the run's other records stay in memory.
struct Role {
  const char* name;
  // Sets the file name on the model, and must be called before the Run is built from it.
  std::function<void(sim::Model&, const std::string&)> write_to;
};

const Role kRoles[] = {
    {"a sink's file", [](sim::Model& m, const std::string& f) { m.sinks[0].file = f; }},
    {"a saved state", [](sim::Model& m, const std::string& f) { m.blocks[0].save_state = f; }},
    {"the coverage file", [](sim::Model& m, const std::string& f) { m.coverage = f; }},
};

void PrintTo(const Role& r, std::ostream* os) { *os << r.name; }

// A frame assembler over three steps of bytes.
sim::Model assembler_model() {
  // Supplies the port names, so that each input is wired to the source and each output to the sink
  // without listing them here.
  const sim::ChartInfo* chart = sim::find_chart("Brimlow", 6);
  sim::Model model;
  model.blocks.push_back({"assembler", "Model/Assembler", "Brimlow", 6, -1, {}, "", ""});
  // 83 * 3 bytes at 83 per step last exactly three steps, after which the source's `stop` ends the
  // run.
  sim::Source in{"capture", {}, "", std::vector<unsigned char>(83 * 3, 0xAB), sim::RecordFormat::raw,
                 sim::SourceEnd::stop};
  for (const sim::PortInfo& p : chart->inputs) in.to.push_back({"assembler", p.name});
  sim::Sink out{"frames", {}, "", sim::RecordFormat::raw};
  for (const sim::PortInfo& p : chart->outputs) out.from.push_back({"assembler", p.name});
  model.sources.push_back(in);
  model.sinks.push_back(out);
  return model;
}

// Leaves the failure armed on return, so that callers can ask host_fail_fired() about this run;
// the next call arms afresh and TearDown disarms.
sim::RunOutcome run_writing(const Role& role, const std::string& file, int failing_call, host_fail_mode mode) {
  sim::Model model = assembler_model();
  role.write_to(model, file);
  // Armed after the model is built but before the Run is, so writes made while the Run is
  // constructed count as well.
  host_fail_on(HOST_FAIL_MASK(HOST_FAIL_FILE_WRITE), failing_call, mode);
  sim::RunOutcome outcome;
  try {
    sim::Run run(testing_support::shared_module(), model);
    outcome = sim::run_to_end(run);
  } catch (const sim::OutputError& e) {  // the file could not be created
    // Gives an exception from the constructor the same shape as a failure reported by run_to_end,
    // so the tests need not tell them apart.
    outcome.failure = sim::RunFailure::data;
    outcome.errors.push_back({sim::RunFailure::data, e.what(), {}});
  }
  return outcome;
}

// Ends each error with a newline, so an exact comparison with one line also fails if the same
// error is reported twice.
std::string errors_of(const sim::RunOutcome& outcome) {
  std::string text;
  for (const sim::RunError& e : outcome.errors) text += e.text + "\n";
  return text;
}

class WriteFailure : public ::testing::TestWithParam<Role> {
 protected:
  void SetUp() override { testing_support::install_throwing_fault_handler(); }
  // The armed failure and the coverage are global to the process and would otherwise carry over
  // into the next test.
  void TearDown() override {
    host_fail_disarm();
    host::runtime().coverage.clear();
  }
};

TEST_P(WriteFailure, SaysWhatAFullDiskSays) {
  // On Linux each write to /dev/full fails with ENOSPC, whereas /dev/null accepts them all, so an
  // error in the second run can come only from the armed failure.
  sim::RunOutcome real = run_writing(GetParam(), "/dev/full", 0, HOST_FAIL_TRANSIENT);
  sim::RunOutcome failed = run_writing(GetParam(), "/dev/null", 1, HOST_FAIL_PERSISTENT);
  ASSERT_TRUE(host_fail_fired());
  EXPECT_EQ(errors_of(real), "cannot write /dev/full: " + std::string(std::strerror(ENOSPC)) + "\n");
  EXPECT_EQ(errors_of(failed), "cannot write /dev/null: " + std::string(std::strerror(ENOSPC)) + "\n");
  EXPECT_EQ(cli::exit_status(failed.failure), cli::exit_status(real.failure));
  // Pins the number as well, since the comparison above would still hold if both statuses changed
  // together.
  EXPECT_EQ(cli::exit_status(failed.failure), 3);
}

// Fails the first write, then the second and so on, until a run ends without its failure having
// fired. A run with four writes fires for k = 1 to 4 and leaves the loop at k = 5. The transient
// mode fails write k alone, the persistent one also those after it.
TEST_P(WriteFailure, EveryFailingWriteLeavesTheOldFileAlone) {
  for (host_fail_mode mode : {HOST_FAIL_TRANSIENT, HOST_FAIL_PERSISTENT}) {
    int k = 1;
    for (;; ++k) {
      SCOPED_TRACE("write " + std::to_string(k) + (mode == HOST_FAIL_PERSISTENT ? " on" : ""));
      // A new folder for each k, so nothing left by one failed run can hide or cause a difference
      // in the next.
      RoadFolder folder;
      folder.put("out", "an earlier run's output\n");
      sim::RunOutcome outcome = run_writing(GetParam(), folder.path("out"), k, mode);
      if (!host_fail_fired()) break;
      std::string text = errors_of(outcome);
      EXPECT_EQ(outcome.failure, sim::RunFailure::data) << text;
      // rfind with position 0 matches only at the start, so this checks a prefix; the reason is
      // looked for separately below.
      EXPECT_EQ(text.rfind("cannot write " + folder.path("out") + ": ", 0), 0u) << text;
      EXPECT_NE(text.find(std::strerror(ENOSPC)), std::string::npos) << text;
      // Comparing the whole map checks two things at once: the old bytes are unchanged and no
      // other file lies in the folder.
      EXPECT_EQ(folder.files(), (std::map<std::string, std::string>{{"out", "an earlier run's output\n"}}));
    }
    // Guards against a sweep that passes because nothing fired: k above 3 means that at least
    // three separate writes were failed.
    EXPECT_GT(k, 3) << "creating, writing, syncing and renaming a file are each a write that can fail";
  }
}

INSTANTIATE_TEST_SUITE_P(EachOutput, WriteFailure, ::testing::ValuesIn(kRoles),
                         [](const auto& info) { return testing_support::test_name(info.param.name); });

TEST(CallLogWriteFailure, AFailedWriteIsReportedWithItsReason) {
  for (host_fail_mode mode : {HOST_FAIL_TRANSIENT, HOST_FAIL_PERSISTENT}) {
    RoadFolder folder;
    host_fail_on(HOST_FAIL_MASK(HOST_FAIL_FILE_WRITE), 1, mode);  // its heading
    sim::CallLog log(folder.path("calls.log"), false);
    // Disarmed before close, so the error that close throws must be the one kept from the
    // constructor, which itself must not throw.
    host_fail_disarm();
    try {
      log.close();
      ADD_FAILURE() << "a call log whose heading was not written closed as written";
    } catch (const sim::RecordError& e) {
      EXPECT_EQ(std::string(e.what()),
                "cannot write the call log " + folder.path("calls.log") + ": " + std::strerror(ENOSPC));
    }
  }
}

// libzip writes the whole archive at close, through a file of its own beside
// the old one: a failing write there leaves the old unit as it was.
TEST(UnitArchiveWriteFailure, AFailedWriteLeavesTheOldUnitAlone) {
  for (host_fail_mode mode : {HOST_FAIL_TRANSIENT, HOST_FAIL_PERSISTENT}) {
    RoadFolder folder;
    folder.put("encoder.fmu", "an earlier export\n");
    // Built before arming, so the first counted write belongs to the export.
    sim::Model model = fmu::chart_model("Brimlow", 7, 0.01, true);
    host_fail_on(HOST_FAIL_MASK(HOST_FAIL_FILE_WRITE), 1, mode);
    try {
      fmu::export_fmu(model, folder.path("encoder.fmu"));
      ADD_FAILURE() << "an export whose archive was not written reported success";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "cannot write " + folder.path("encoder.fmu") + ": " + std::strerror(ENOSPC));
    }
    // Comes before the folder is read and before the next mode arms its own failure.
    host_fail_disarm();
    EXPECT_EQ(folder.files(), (std::map<std::string, std::string>{{"encoder.fmu", "an earlier export\n"}}));
  }
}

}  // namespace
