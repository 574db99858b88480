// The machine queries of the command road: which calls are answered, with
// what, and that no call leaves an array value behind.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/json_value.h"
#include "host/mex/mex_call.h"
#include "mex_services.h"
#include "tests/support/command_call.h"
#include "tests/support/module_fixture.h"
#include "tests/support/run_process.h"

using testing_support::Arg;
using testing_support::ask;
using testing_support::describe;
using testing_support::field_names;
using testing_support::ModuleTest;
using testing_support::Owned;
using testing_support::text_of;

namespace {

using Checksum = std::array<double, 4>;

// Sends command calls to the module and checks the reply, the error text and the number of arrays
// left alive. Most tests keep a table of argument lists and pass each through answer, which
// demands success and counts arrays, or through ask where a refusal or a missing value is
// expected. Three outcomes are kept apart throughout: a proper answer, an answered call that found
// nothing and gives zeros or an empty double, and a call refused with "Unsuccessful command.". The
// resolved function tables are first turned into Record values, so that whole tables can be
// compared.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Used alone it is an over-long argument; appended to a valid name it shows that matching just the
// beginning of a text is not enough.
const std::string kLong(5000, 'x');
// The beginning shared by the resolved file paths. It is compared as plain text, and tabled puts
// it in front of the short paths in the expected rows.
const std::string kRoot = "[ILXE]$matlabroot$/toolbox/eml/lib/matlab/";

using Queries = ModuleTest;

// Persistent arrays are taken off, so an array the module caches between calls does not count as
// left behind.
size_t stray_arrays() { return host_live_arrays() - host_persistent_arrays(); }

// The answer of a call that must be answered; the call leaves nothing else.
Owned answer(const std::vector<Arg>& args) {
  size_t before = stray_arrays();
  testing_support::Reply r = ask(args);
  EXPECT_EQ(r.error, "") << describe(args);
  // A call may be answered without a value, so the count may rise by one when a value came back
  // and by nothing otherwise.
  EXPECT_EQ(stray_arrays(), before + (r.value ? 1 : 0)) << describe(args);
  return std::move(r.value);
}

// Compares class and shape only. The default is the 0-by-0 reply for an unmatched chart; the table
// of Brimlow's chart 6 is checked as 0-by-1 instead. A null array gives false.
bool is_empty_double(const mxArray* a, size_t rows = 0, size_t cols = 0) {
  return a && mxIsDouble(a) && mxGetM(a) == rows && mxGetN(a) == cols;
}

// Stays at -1 in all four places unless the reply is a 1-by-4 double. No expected checksum holds a
// negative number, so a reply of the wrong class or shape fails the comparison and is not read out
// of bounds.
Checksum values_of(const mxArray* a) {
  Checksum c{-1, -1, -1, -1};
  if (a && mxIsDouble(a) && mxGetM(a) == 1 && mxGetN(a) == 4) {
    for (int i = 0; i < 4; ++i) c[i] = mxGetPr(a)[i];
  }
  return c;
}

// ---- checksums ----

struct ChecksumCase {
  std::vector<Arg> args;
  Checksum expected;
};

// A checksum is four whole numbers below 2^32. The reply carries them as doubles, which hold such
// values exactly, so they can be compared with == and need no tolerance.
const Checksum kPlain{3133679040, 3084085466, 4014098626, 802243819};
const Checksum kMachine{1384740947, 3140117146, 1708881779, 2907309304};
const Checksum kMakefile{3613326045, 1127685943, 3468704612, 3641651229};
const Checksum kTarget{4275977279, 2171188014, 765069457, 1649229680};
const Checksum kChart5{1936990496, 4003680978, 4141023481, 2079766720};
const Checksum kChart6{3849963056, 1072739403, 2089937231, 1955103050};
const Checksum kChart7{3284025028, 2702656769, 3954173756, 3793545023};
const Checksum kLibrary{994534525, 558175964, 2151936330, 662715246};
const Checksum kChart2{2494868177, 2600618742, 1300999277, 2680415277};
// The answer when the call is well formed but its chart number matches no chart, and also the
// answer for "exportedFcn". It is a successful reply and not an error.
const Checksum kZeros{0, 0, 0, 0};

TEST_F(Queries, EveryChecksumRowIsAnswered) {
  // Chart numbers lose their fraction, so 5.9 finds chart 5 and 2.5 finds chart 2. 4294967301 is
  // 2^32 + 5 and must not wrap round to chart 5. NaN, the infinities, the text "5" and containers
  // match no chart and give zeros. When the argument after the command is not a text, the plain
  // checksum is answered and the rest is ignored, even a following "machine".
  const ChecksumCase cases[] = {
      {{"sf_get_check_sum"}, kPlain},
      {{"sf_get_check_sum", 5}, kPlain},
      {{"sf_get_check_sum", Arg::empty()}, kPlain},
      {{"sf_get_check_sum", Arg::structure()}, kPlain},
      {{"sf_get_check_sum", Arg::cell(), "machine"}, kPlain},
      {{"sf_get_check_sum", "machine"}, kMachine},
      {{"sf_get_check_sum", "machine", 1, 2}, kMachine},
      {{"sf_get_check_sum", "exportedFcn"}, kZeros},
      {{"sf_get_check_sum", "makefile"}, kMakefile},
      {{"sf_get_check_sum", "target"}, kTarget},
      {{"sf_get_check_sum", "chart", 5}, kChart5},
      {{"sf_get_check_sum", "chart", 6}, kChart6},
      {{"sf_get_check_sum", "chart", 7}, kChart7},
      {{"sf_get_check_sum", "chart", 5.9}, kChart5},
      {{"sf_get_check_sum", "chart", 9}, kZeros},
      {{"sf_get_check_sum", "chart", 2}, kZeros},
      {{"sf_get_check_sum", "chart", -5}, kZeros},
      {{"sf_get_check_sum", "chart", 4294967301.0}, kZeros},
      {{"sf_get_check_sum", "chart", kNaN}, kZeros},
      {{"sf_get_check_sum", "chart", kInf}, kZeros},
      {{"sf_get_check_sum", "chart", -kInf}, kZeros},
      {{"sf_get_check_sum", "chart", Arg::empty()}, kZeros},
      {{"sf_get_check_sum", "chart", Arg::structure()}, kZeros},
      {{"sf_get_check_sum", "chart", Arg::cell()}, kZeros},
      {{"sf_get_check_sum", "chart", "5"}, kZeros},
      {{"sf_get_check_sum", "chart", kLong}, kZeros},
      {{"sf_get_check_sum", "library", "Marrowfield"}, kLibrary},
      {{"sf_get_check_sum", "library", "Marrowfield", 2}, kChart2},
      {{"sf_get_check_sum", "library", "Marrowfield", 2.5}, kChart2},
      {{"sf_get_check_sum", "library", "Marrowfield", 5}, kZeros},
      {{"sf_get_check_sum", "library", "Marrowfield", kNaN}, kZeros},
      {{"sf_get_check_sum", "library", "Marrowfield", Arg::cell()}, kZeros},
  };
  for (const ChecksumCase& c : cases) {
    Owned a = answer(c.args);
    EXPECT_EQ(values_of(a.get()), c.expected) << describe(c.args);
  }
}

// Here the shape of the call is wrong, not just its chart number: chart 9 gets zeros above, but a
// missing chart number, one argument too many or an unknown word is refused. Matching is exact and
// case sensitive, so "Machine" fails where "machine" is answered. "Brimlow" is refused as a
// library, though the other queries accept it as a machine.
TEST_F(Queries, CallsNoHandlerRecognisesAreUnsuccessful) {
  const std::vector<Arg> calls[] = {
      {"sf_get_check_sum", "chart", 5, 1},
      {"sf_get_check_sum", "chart"},
      {"sf_get_check_sum", "Machine"},
      {"sf_get_check_sum", kLong},
      {"sf_get_check_sum", ""},
      {"sf_get_check_sum", "library"},
      {"sf_get_check_sum", "library", "Brimlow"},
      {"sf_get_check_sum", "library", 5},
      {"sf_get_check_sum", "library", kLong},
      {"sf_get_check_sum", "library", "Marrowfield", 2, 1},
      {"SF_GET_CHECK_SUM"},
      {"sf_get_check_sum" + kLong},
      {"get_testpoint_info", "Brimlow"},
      {"get_testpoint_info", 5, 5},
      {"get_testpoint_info", "Nobody", 5},
      {"get_testpoint_info", kLong, 5},
      {"get_testpoint_info", Arg::structure(), 5},
      {"get_autoinheritance_info", "Brimlow", 5},
      {"get_autoinheritance_info", 5, 5, "zbzloZIBm0aYp3KUTDqFqB"},
      {"get_autoinheritance_info", "Nobody", 5, "zbzloZIBm0aYp3KUTDqFqB"},
      {"get_autoinheritance_info", "Brimlow" + kLong, 5, "zbzloZIBm0aYp3KUTDqFqB"},
      {"get_eml_resolved_functions_info", "Brimlow"},
      {"get_eml_resolved_functions_info", "Nobody", 5},
      {"get_eml_resolved_functions_info", Arg::cell(), 5},
      {"get_eml_resolved_functions_info", Arg::empty(), 5},
      {"sf_mex_unlock_all"},
      {5},
      {Arg::empty()},
      {Arg::structure(), "sf_get_check_sum"},
      {Arg::cell()},
      {""},
      {kLong},
  };
  for (const auto& args : calls) {
    size_t before = stray_arrays();
    EXPECT_EQ(ask(args).error, "Unsuccessful command.") << describe(args);
    EXPECT_EQ(stray_arrays(), before) << describe(args);
  }
}

// A machine that sets its zero array and then declines leaves nothing
// behind in plhs[0], whether or not the next machine answers.
TEST_F(Queries, ADecliningMachineLeavesNoAnswerBehind) {
  // The entry point is called directly and not through ask, so that plhs[0] itself can be
  // inspected after a refused call.
  host::MexFunction entry = testing_support::shared_module().entry();
  struct Case {
    std::vector<Arg> args;
    bool answered;
  };
  // The first two calls are refused and the third is answered, so the array count must rise by 0,
  // 0 and 1.
  const Case cases[] = {{{"sf_get_check_sum", "library", "Brimlow"}, false},
                        {{"sf_get_check_sum", "chart", 5, 1}, false},
                        {{"sf_get_check_sum", "library", "Marrowfield"}, true}};
  for (const Case& c : cases) {
    // The owners live here and prhs only borrows their arrays. When the vector grows it moves the
    // owners, not the arrays, so pointers taken earlier stay valid.
    std::vector<Owned> values;
    std::vector<const mxArray*> prhs;
    for (const Arg& a : c.args) {
      values.emplace_back(a.make());
      prhs.push_back(values.back().get());
    }
    size_t before = stray_arrays();
    mxArray* plhs[1] = {nullptr};
    host::MexOutcome outcome = host::call_mex_function(entry, 1, plhs, static_cast<int>(prhs.size()), prhs.data());
    // Ownership is taken before the checks, so an array wrongly left in the slot is still freed.
    // The reply is alive when the arrays are counted below, hence the one extra for an answered
    // call.
    Owned reply(plhs[0]);
    EXPECT_EQ(outcome.ok, c.answered) << describe(c.args);
    EXPECT_EQ(reply != nullptr, c.answered) << describe(c.args);
    EXPECT_EQ(stray_arrays(), before + (c.answered ? 1 : 0)) << describe(c.args);
  }
}

TEST_F(Queries, ACallerWithoutRoomForAnAnswerLeaksNothing) {
  Owned name(mxCreateString("sf_get_check_sum"));
  const mxArray* prhs[] = {name.get()};
  size_t before = stray_arrays();
  // A call that asks for no output still succeeds, and whatever array was made for the checksum
  // must be gone when it returns.
  host::MexOutcome outcome = host::call_mex_function(testing_support::shared_module().entry(), 0, nullptr, 1, prhs);
  EXPECT_TRUE(outcome.ok) << outcome.error();
  EXPECT_EQ(stray_arrays(), before);
}

// ---- test points ----

TEST_F(Queries, EachChartAnswersItsActivityFlagAsItsTestPoint) {
  struct Case {
    const char* machine;
    int chart;
    const char* flag;
  };
  // The flag text is made of chart number and machine name, so chart 5 of Brimlow gives
  // is_active_c5_Brimlow. The same text is expected in both fields of the reply.
  const Case cases[] = {{"Brimlow", 5, "is_active_c5_Brimlow"},
                        {"Brimlow", 6, "is_active_c6_Brimlow"},
                        {"Brimlow", 7, "is_active_c7_Brimlow"},
                        {"Marrowfield", 2, "is_active_c2_Marrowfield"}};
  for (const Case& c : cases) {
    Owned a = answer({"get_testpoint_info", c.machine, c.chart});
    ASSERT_TRUE(a && mxIsStruct(a.get())) << c.flag;
    EXPECT_EQ(mxGetM(a.get()), 1u);
    EXPECT_EQ(mxGetN(a.get()), 1u);
    EXPECT_EQ(field_names(a.get()), (std::vector<std::string>{"varName", "path"}));
    EXPECT_EQ(text_of(mxGetField_700(a.get(), 0, "varName")), c.flag);
    EXPECT_EQ(text_of(mxGetField_700(a.get(), 0, "path")), c.flag);
  }
}

// A known machine with a chart that is not its own still answers, with a 0-by-0 double; only an
// unknown machine name is refused. Chart 2 belongs to Marrowfield and chart 5 to Brimlow, so the
// first two calls swap them.
TEST_F(Queries, ATestPointOfNoneOfTheMachinesChartsIsEmpty) {
  const std::vector<Arg> calls[] = {
      {"get_testpoint_info", "Brimlow", 2},         {"get_testpoint_info", "Marrowfield", 5},
      {"get_testpoint_info", "Brimlow", kNaN},      {"get_testpoint_info", "Marrowfield", -kInf},
      {"get_testpoint_info", "Brimlow", "5"},       {"get_testpoint_info", "Brimlow", Arg::structure()},
      {"get_testpoint_info", "Brimlow", Arg::empty()}, {"get_testpoint_info", "Marrowfield", kLong},
  };
  for (const auto& args : calls) EXPECT_TRUE(is_empty_double(answer(args).get())) << describe(args);
}

TEST_F(Queries, AFailingDecodeStopsTheTestPointQuery) {
  size_t before = stray_arrays();
  // Makes the module's next call into MATLAB fail, which the error text below shows to be the
  // decoding of the struct array. The count is read before this, so arrays made ahead of the
  // failure must have been released. The fault is taken away again before the checks.
  host_fail_after(HOST_FAIL_MATLAB_CALL, 1);
  testing_support::Reply r = ask({"get_testpoint_info", "Brimlow", 5});
  host_fail_after(HOST_FAIL_MATLAB_CALL, 0);
  EXPECT_EQ(r.error, "Stateflow Internal Error: \nError calling 'mxDecode' for encoded struct array.\n");
  EXPECT_EQ(r.value, nullptr);
  EXPECT_EQ(stray_arrays(), before);
}

// ---- autoinheritance ----

struct Port {
  // The first element of the reported size; the second is expected to be 1 for every port.
  double rows;
  // The number expected in the base field of the port's type.
  double base;
};

// What one chart must report about itself. The checksum serves twice: it is sent as the key of the
// query and must come back in the answer.
struct Interface {
  const char* machine;
  int chart;
  const char* checksum;
  std::vector<Port> inputs, outputs;
};

// The list is built at the first call and handed out by reference afterwards. Chart 2 of
// Marrowfield has three inputs and fourteen outputs that are all alike, so its ports are given as
// a repeat count and one value.
const std::vector<Interface>& interfaces() {
  static const std::vector<Interface> list = {
      {"Brimlow", 5, "zbzloZIBm0aYp3KUTDqFqB", {{80, 3}}, {{10, 10}}},
      {"Brimlow", 6, "LslHtuTfbWVT29sRzQidG", {{83, 3}}, {{80, 3}}},
      {"Brimlow", 7, "CgsvdE3a4Sgf0y4zLmeGMF", {{33, 10}}, {{33, 10}}},
      {"Marrowfield", 2, "WDvL0SsSPHOn9C1SZLyMBB", std::vector<Port>(3, {1, 10}), std::vector<Port>(14, {1, 10})},
  };
  return list;
}

// The function returns void because a failed ASSERT leaves it with a plain return. Such a failure
// ends the check of this list only, and the caller goes on with its next field.
void expect_ports(const mxArray* list, const std::vector<Port>& ports, const std::string& what) {
  ASSERT_TRUE(list && mxIsStruct(list)) << what;
  EXPECT_EQ(mxGetM(list), 1u) << what;
  // The element count must be right before the loop, which indexes the reply by the number of
  // expected ports.
  ASSERT_EQ(mxGetN(list), ports.size()) << what;
  EXPECT_EQ(field_names(list), (std::vector<std::string>{"size", "type", "complexity"})) << what;
  for (size_t i = 0; i < ports.size(); ++i) {
    const mxArray* size = mxGetField_700(list, i, "size");
    ASSERT_TRUE(size && mxIsDouble(size) && mxGetM(size) == 1 && mxGetN(size) == 2) << what << i;
    EXPECT_EQ(mxGetPr(size)[0], ports[i].rows) << what << i;
    EXPECT_EQ(mxGetPr(size)[1], 1) << what << i;
    const mxArray* type = mxGetField_700(list, i, "type");
    ASSERT_TRUE(type && mxIsStruct(type) && mxGetNumberOfElements(type) == 1) << what << i;
    EXPECT_EQ(field_names(type), (std::vector<std::string>{"base", "fixpt"})) << what;
    EXPECT_EQ(mxGetScalar(mxGetField_700(type, 0, "base")), ports[i].base) << what << i;
    EXPECT_TRUE(is_empty_double(mxGetField_700(type, 0, "fixpt"))) << what << i;
    const mxArray* complexity = mxGetField_700(list, i, "complexity");
    ASSERT_TRUE(complexity && mxIsDouble(complexity) && mxGetNumberOfElements(complexity) == 1) << what << i;
    EXPECT_EQ(mxGetScalar(complexity), 0) << what << i;
  }
}

TEST_F(Queries, EachChartDescribesItsInterfaceUnderItsOwnChecksum) {
  for (const Interface& c : interfaces()) {
    std::string what = std::string(c.machine) + " " + std::to_string(c.chart) + ": ";
    // The chart describes itself only to a caller that passes its own checksum text; the next test
    // shows that a near miss gets an empty array.
    Owned a = answer({"get_autoinheritance_info", c.machine, c.chart, c.checksum});
    ASSERT_TRUE(a && mxIsStruct(a.get()) && mxGetNumberOfElements(a.get()) == 1) << what;
    EXPECT_EQ(field_names(a.get()),
              (std::vector<std::string>{"checksum", "inputs", "parameters", "outputs", "locals"}));
    EXPECT_EQ(text_of(mxGetField_700(a.get(), 0, "checksum")), c.checksum);
    expect_ports(mxGetField_700(a.get(), 0, "inputs"), c.inputs, what + "inputs ");
    EXPECT_TRUE(is_empty_double(mxGetField_700(a.get(), 0, "parameters"))) << what;
    expect_ports(mxGetField_700(a.get(), 0, "outputs"), c.outputs, what + "outputs ");
    EXPECT_TRUE(is_empty_double(mxGetField_700(a.get(), 0, "locals"))) << what;
  }
}

// The checksum must match over its full length: one character less, one more or a long tail each
// give a 0-by-0 double, as does a number or a struct in its place. A checksum valid for another
// chart does not help either, as in the first call, which sends chart 5's text for chart 6.
// Leaving the checksum out altogether is refused instead.
TEST_F(Queries, AnyOtherChecksumOrChartGivesNoDescription) {
  const std::vector<Arg> calls[] = {
      {"get_autoinheritance_info", "Brimlow", 6, "zbzloZIBm0aYp3KUTDqFqB"},
      {"get_autoinheritance_info", "Brimlow", 5, "wrong"},
      {"get_autoinheritance_info", "Brimlow", 5, "zbzloZIBm0aYp3KUTDqFq"},
      {"get_autoinheritance_info", "Brimlow", 5, "zbzloZIBm0aYp3KUTDqFqBB"},
      {"get_autoinheritance_info", "Brimlow", 5, "zbzloZIBm0aYp3KUTDqFqB" + kLong},
      {"get_autoinheritance_info", "Brimlow", 5, ""},
      {"get_autoinheritance_info", "Brimlow", 5, 5},
      {"get_autoinheritance_info", "Brimlow", 5, Arg::structure()},
      {"get_autoinheritance_info", "Brimlow", 2, "WDvL0SsSPHOn9C1SZLyMBB"},
      {"get_autoinheritance_info", "Marrowfield", 6, "LslHtuTfbWVT29sRzQidG"},
      {"get_autoinheritance_info", "Brimlow", kNaN, "zbzloZIBm0aYp3KUTDqFqB"},
      {"get_autoinheritance_info", "Brimlow", Arg::cell(), "zbzloZIBm0aYp3KUTDqFqB"},
  };
  for (const auto& args : calls) EXPECT_TRUE(is_empty_double(answer(args).get())) << describe(args);
}

// ---- resolved functions ----

const std::vector<std::string> kRecordFields = {"context",    "name",       "dominantType", "resolved",
                                                "fileTimeLo", "fileTimeHi", "mFileTimeLo",  "mFileTimeHi"};

// One row of a resolved function table copied into plain C++ values, so that it no longer depends
// on the reply array and whole tables can be compared with ==.
struct Record {
  std::string context, name, dominant_type, resolved;
  // Follows the order of the last four names in kRecordFields: fileTimeLo, fileTimeHi,
  // mFileTimeLo, mFileTimeHi.
  uint32_t times[4];
};

// A field that is missing, of another class or not a single value gives 0xdeadbeef and not 0,
// because 0 is a valid expected time and would hide the error.
uint32_t uint32_of(const mxArray* a) {
  if (!a || mxGetClassID(a) != mxUINT32_CLASS || mxGetNumberOfElements(a) != 1) return 0xdeadbeef;
  return *static_cast<const uint32_t*>(mxGetData(a));
}

// A text field must be a 1-by-k char row (1-by-0 when empty).
std::string row_text(const mxArray* a) {
  if (!a || !mxIsChar(a) || mxGetM(a) != 1) return "<not a char row>";
  return text_of(a);
}

// A table of the wrong class, width or field order gives an empty list, which the callers notice
// by its size or contents. A single bad field does not drop its row; the row keeps a marker value
// in that place, so later rows hold their positions.
std::vector<Record> records_of(const mxArray* table) {
  std::vector<Record> list;
  if (!table || !mxIsStruct(table) || mxGetN(table) != 1 || field_names(table) != kRecordFields) return list;
  for (size_t i = 0; i < mxGetM(table); ++i) {
    Record r{row_text(mxGetField_700(table, i, "context")), row_text(mxGetField_700(table, i, "name")),
             row_text(mxGetField_700(table, i, "dominantType")), row_text(mxGetField_700(table, i, "resolved")),
             {}};
    // Adding 4 steps over the four text fields, so t = 2 reads mFileTimeLo.
    for (int t = 0; t < 4; ++t) r.times[t] = uint32_of(mxGetField_700(table, i, kRecordFields[4 + t].c_str()));
    list.push_back(r);
  }
  return list;
}

// EXPECT_EQ on vectors of Record relies on this operator. The times need std::equal, since == on
// two built-in arrays would compare addresses.
bool operator==(const Record& a, const Record& b) {
  return a.context == b.context && a.name == b.name && a.dominant_type == b.dominant_type &&
         a.resolved == b.resolved && std::equal(a.times, a.times + 4, b.times);
}

// The reply array is freed on return, while the records hold copies of its texts and numbers and
// stay valid.
std::vector<Record> resolved_functions(const char* machine, int chart) {
  Owned table = answer({"get_eml_resolved_functions_info", machine, chart});
  return records_of(table.get());
}

// Builds an expected row from short paths. An empty context stays empty and gets no kRoot, which
// is how a call from the chart's own script appears. Only the first time is set: 1289544892
// becomes {1289544892, 0, 0, 0}.
Record tabled(const char* context, const char* name, const char* type, const char* resolved, uint32_t time) {
  return {*context ? kRoot + context : "", name, type, kRoot + resolved, {time, 0, 0, 0}};
}

// The decoder's table as its build tabled it.
std::vector<Record> chart5_rows() {
  // A context may name a function inside a file, written after an exclamation mark. Four of the
  // twelve rows share this one.
  const char* k = "datatypes/typecast.m!bytes_per_element";
  return {
      tabled("", "mtimes", "double", "ops/mtimes.m", 1289544892),
      tabled("", "typecast", "uint8", "datatypes/typecast.m", 1323195776),
      tabled(k, "eml_int_nbits", "char", "eml/eml_int_nbits.m", 1323195778),
      tabled(k, "eml_index_rdivide", "uint8", "eml/eml_index_rdivide.m", 1286843980),
      tabled("eml/eml_index_rdivide.m", "eml_index_class", "", "eml/eml_index_class.m", 1323195778),
      tabled(k, "eml_float_nbits", "char", "eml/eml_float_nbits.m", 1307676442),
      tabled("eml/eml_float_nbits.m", "eml_float_model", "char", "eml/eml_float_model.m", 1326753196),
      tabled(k, "eml_index_rdivide", "int32", "eml/eml_index_rdivide.m", 1286843980),
      tabled("datatypes/typecast.m", "eml_index_times", "double", "eml/eml_index_times.m", 1286843980),
      tabled("eml/eml_index_times.m", "eml_index_class", "", "eml/eml_index_class.m", 1323195778),
      tabled("datatypes/typecast.m", "eml_index_rdivide", "coder.internal.indexInt", "eml/eml_index_rdivide.m",
             1286843980),
      tabled("datatypes/typecast.m", "eml_index_times", "coder.internal.indexInt", "eml/eml_index_times.m",
             1286843980),
  };
}

TEST_F(Queries, EachChartAnswersItsResolvedFunctionTable) {
  struct Case {
    const char* machine;
    int chart;
    size_t records;
  };
  const Case cases[] = {{"Brimlow", 5, 12}, {"Brimlow", 7, 12}, {"Marrowfield", 2, 98}};
  for (const Case& c : cases) {
    Owned a = answer({"get_eml_resolved_functions_info", c.machine, c.chart});
    ASSERT_TRUE(a && mxIsStruct(a.get())) << c.chart;
    EXPECT_EQ(mxGetM(a.get()), c.records) << c.chart;
    EXPECT_EQ(mxGetN(a.get()), 1u) << c.chart;
    EXPECT_EQ(field_names(a.get()), kRecordFields) << c.chart;
    EXPECT_EQ(records_of(a.get()).size(), c.records) << "every record of chart " << c.chart << " well formed";
  }
  // Chart 6 is a known chart with no records and answers a 0-by-1 double, which sets it apart from
  // the 0-by-0 reply for a chart the machine does not have.
  EXPECT_TRUE(is_empty_double(answer({"get_eml_resolved_functions_info", "Brimlow", 6}).get(), 0, 1));
}

// The chart number is taken from the argument right after the machine name. In the last call that
// argument is empty, and the 5 behind it is not used in its place.
TEST_F(Queries, AResolvedFunctionTableOfNoneOfTheMachinesChartsIsEmpty) {
  const std::vector<Arg> calls[] = {
      {"get_eml_resolved_functions_info", "Brimlow", 2},
      {"get_eml_resolved_functions_info", "Marrowfield", 5},
      {"get_eml_resolved_functions_info", "Brimlow", kNaN},
      {"get_eml_resolved_functions_info", "Marrowfield", kInf},
      {"get_eml_resolved_functions_info", "Brimlow", Arg::structure()},
      {"get_eml_resolved_functions_info", "Brimlow", Arg::empty(), 5},
  };
  for (const auto& args : calls) EXPECT_TRUE(is_empty_double(answer(args).get())) << describe(args);
}

TEST_F(Queries, TheDecoderTableIsAsTabledAndTheEncoderReusesItsRows) {
  std::vector<Record> c5 = chart5_rows();
  EXPECT_EQ(resolved_functions("Brimlow", 5), c5);
  std::vector<Record> c7 = {tabled("", "typecast", "double", "datatypes/typecast.m", 1323195776)};
  // The numbers are rows of chart 5's table counted from 1, hence row - 1. Row 1, mtimes, is the
  // one left out, so eleven reused rows and the new first row make twelve again.
  for (int row : {6, 7, 8, 5, 3, 4, 9, 10, 11, 12, 2}) c7.push_back(c5[row - 1]);
  EXPECT_EQ(resolved_functions("Brimlow", 7), c7);
}

TEST_F(Queries, TheSensorTableHoldsItsTellingRows) {
  // The names stand in table order with repeats kept, because the list is compared position by
  // position.
  const char* names =
      "length mpower power eml_scalar_eg eml_scalexp_alloc floor eml_scalar_floor mrdivide rdivide eml_div mtimes "
      "tan eml_scalar_tan atan eml_scalar_atan cos eml_scalar_cos sin eml_scalar_sin eml_error randi "
      "eml_assert_valid_size_arg rand eml_is_rand_extrinsic eml_rand eml_rand_str2id eml_rand_mcg16807_stateful "
      "eml_rand_mcg16807 eml_rand_mcg16807 mtimes eml_rand_shr3cong_stateful eml_rand_shr3cong eml_rand_shr3cong "
      "mtimes eml_rand_mt19937ar_stateful eml_rand_mt19937ar eml_rand_mt19937ar eps eml_eps eml_float_model isequal "
      "eml_isequal_core isnan mtimes eml_index_class eml_index_plus eml_index_class eml_error mtimes floor sort "
      "eml_sort eml_nonsingleton_dim eml_index_class eml_assert_valid_dim eml_scalar_floor eml_index_class intmax "
      "eml_scalar_eg eml_sort_idx eml_index_class eml_size_ispow2 eml_unsigned_class eml_index_class eml_index_plus "
      "eml_int_forloop_overflow_check intmax eml_index_minus eml_index_class eml_index_plus eml_sort_le eml_relop "
      "isnan eml_index_times eml_index_class eml_index_minus randn eml_is_rand_extrinsic eml_randn eml_rand_str2id "
      "eml_rand_shr3cong eml_tolower eml_rand mtimes mtimes abs eml_scalar_abs mrdivide exp eml_scalar_exp mtimes "
      "mrdivide abs exp eml_rand_mcg16807 eml_rand_shr3cong round eml_scalar_round";
  std::vector<std::string> expected_names;
  // The inner read decides whether a name is added. After the last word the stream still tests
  // true, so one more read is tried; it fails, adds nothing and ends the loop.
  for (std::istringstream in(names); in;) {
    std::string n;
    if (in >> n) expected_names.push_back(n);
  }
  std::vector<Record> c2 = resolved_functions("Marrowfield", 2);
  ASSERT_EQ(c2.size(), 98u);
  std::vector<std::string> found_names;
  std::set<int> script_calls, mrdivides;
  for (size_t i = 0; i < c2.size(); ++i) {
    // Rows are counted from 1 in the sets below, so row 8 is c2[7], and the later loop goes back
    // with n - 1.
    int number = static_cast<int>(i) + 1;
    found_names.push_back(c2[i].name);
    // An empty context marks a call from the chart's own script. Any other context must begin with
    // kRoot; rfind with position 0 looks at the start of the text only.
    if (c2[i].context.empty()) script_calls.insert(number);
    else EXPECT_EQ(c2[i].context.rfind(kRoot, 0), 0u) << number;
    if (c2[i].name == "mrdivide") mrdivides.insert(number);
  }
  EXPECT_EQ(found_names, expected_names);
  EXPECT_EQ(script_calls, (std::set<int>{1, 2, 8, 11, 12, 14, 16, 18, 21, 51, 77, 97}));
  ASSERT_EQ(mrdivides, (std::set<int>{8, 88, 92}));
  // These rows resolve to a .p file and carry a second time in times[2], the mFileTimeLo field,
  // which is zero for the other files.
  for (int n : mrdivides) {
    EXPECT_EQ(c2[n - 1].resolved, kRoot + "ops/mrdivide.p") << n;
    EXPECT_EQ(c2[n - 1].times[0], 1342836144u) << n;
    EXPECT_EQ(c2[n - 1].times[2], 1319755166u) << n;
  }
  const std::set<std::string> folders = {"elmat", "ops", "elfun", "randfun", "eml", "datafun"};
  const std::set<std::string> types = {"double", "char", "uint32", "coder.internal.indexInt", "function_handle", ""};
  for (const Record& r : c2) {
    // The prefix is asserted first, because substr throws when the text is shorter than kRoot.
    // What remains of a path such as ops/mrdivide.p gives the folder ops.
    ASSERT_EQ(r.resolved.rfind(kRoot, 0), 0u) << r.name;
    std::string rest = r.resolved.substr(kRoot.size());
    EXPECT_TRUE(folders.count(rest.substr(0, rest.find('/')))) << r.resolved;
    EXPECT_TRUE(types.count(r.dominant_type)) << r.name << " " << r.dominant_type;
  }
}

// Across every table: a file carries the same time stamps wherever it is
// resolved, only the "mrdivide" file has a second time stamp, and no high
// word is set.
TEST_F(Queries, FileTimesAreThoseOfTheResolvedFile) {
  std::map<std::string, std::array<uint32_t, 4>> times_of_file;
  // Chart 6 of Brimlow is not listed, since its table has no records.
  for (auto [machine, chart] : {std::pair{"Brimlow", 5}, {"Brimlow", 7}, {"Marrowfield", 2}}) {
    for (const Record& r : resolved_functions(machine, chart)) {
      std::array<uint32_t, 4> t{r.times[0], r.times[1], r.times[2], r.times[3]};
      // emplace leaves an existing entry alone, so it->second holds the times seen first for that
      // file, from whichever chart. A file met for the first time is compared with itself and
      // passes.
      auto [it, inserted] = times_of_file.emplace(r.resolved, t);
      EXPECT_EQ(it->second, t) << r.resolved << " in chart " << chart;
      EXPECT_NE(t[0], 0u) << r.resolved;
      EXPECT_EQ(t[1], 0u) << r.resolved;
      EXPECT_EQ(t[3], 0u) << r.resolved;
      EXPECT_EQ(t[2] != 0, r.resolved == kRoot + "ops/mrdivide.p") << r.resolved;
    }
  }
}

TEST_F(Queries, TwoResolvedFunctionQueriesGiveEqualIndependentArrays) {
  for (auto [machine, chart] : {std::pair{"Brimlow", 5}, {"Marrowfield", 2}}) {
    Owned first = answer({"get_eml_resolved_functions_info", machine, chart});
    Owned second = answer({"get_eml_resolved_functions_info", machine, chart});
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    // The outer arrays could differ and still share their fields, so the address of one field is
    // compared too.
    EXPECT_NE(mxGetField_700(first.get(), 0, "name"), mxGetField_700(second.get(), 0, "name"));
    EXPECT_EQ(sim::to_json(first.get()), sim::to_json(second.get()));
    // The first table is freed before the third query and the last comparison, so storage shared
    // between the replies would show up in the second one.
    first.reset();
    Owned third = answer({"get_eml_resolved_functions_info", machine, chart});
    EXPECT_EQ(sim::to_json(second.get()), sim::to_json(third.get())) << "the second outlives the first";
  }
}

// ---- unlock ----

TEST_F(Queries, UnlockClearsTheWholeLockAndAnswersNothing) {
  while (mexIsLocked()) mexUnlock();
  // The lock count is already zero here, so the command must also succeed with nothing to undo.
  testing_support::Reply unlocked = ask({"sf_mex_unlock"});
  EXPECT_EQ(unlocked.error, "");
  EXPECT_EQ(unlocked.value, nullptr);
  EXPECT_FALSE(mexIsLocked());
  // mexLock counts, so three locks would take three mexUnlock calls, while one command must clear
  // them all. The extra arguments are ignored.
  for (int i = 0; i < 3; ++i) mexLock();
  testing_support::Reply locked = ask({"sf_mex_unlock", 5, Arg::structure()});
  EXPECT_EQ(locked.error, "");
  EXPECT_EQ(locked.value, nullptr);
  EXPECT_FALSE(mexIsLocked());
}

// ---- many calls ----

TEST_F(Queries, TenThousandMixedCallsLeakNothing) {
  struct Call {
    std::vector<Arg> args;
    // True means that the call raises no error, even if it returns no value, as with
    // sf_mex_unlock.
    bool answered;
  };
  const Call calls[] = {
      {{"sf_get_check_sum"}, true},
      {{"sf_get_check_sum", "chart", 6}, true},
      {{"sf_get_check_sum", "library", "Marrowfield", 2}, true},
      {{"sf_get_check_sum", "library", "Brimlow"}, false},
      {{"get_testpoint_info", "Marrowfield", 2}, true},
      {{"get_testpoint_info", "Brimlow", 2}, true},
      {{"get_autoinheritance_info", "Marrowfield", 2, "WDvL0SsSPHOn9C1SZLyMBB"}, true},
      {{"get_autoinheritance_info", "Brimlow", 5}, false},
      {{"get_eml_resolved_functions_info", "Brimlow", 7}, true},
      {{"get_eml_resolved_functions_info", "Marrowfield", 2}, true},
      {{"sf_mex_unlock"}, true},
      {{"sf_debug_api", "machines"}, true},
      {{kLong, Arg::cell()}, false},
  };
  // All live arrays are counted here, persistent ones included, so a cache that grew with the
  // calls would be found as well.
  size_t before = host_live_arrays();
  int wrong = 0;
  for (int i = 0; i < 10000; ++i) {
    // The thirteen calls are taken in turn: i = 13 is back at the first, and each runs at least
    // 769 times. Answered and refused calls thus keep alternating.
    const Call& c = calls[i % std::size(calls)];
    // The reply is a temporary that ends with this statement, so answers do not pile up.
    // Mismatches are only counted, which gives one message at the end and not thousands.
    if (ask(c.args).error.empty() != c.answered) ++wrong;
  }
  EXPECT_EQ(host_live_arrays(), before);
  EXPECT_EQ(wrong, 0);
}

// ---- the command line ----

TEST(QueryCommandLine, PrintsTheMachineChecksum) {
  auto r = testing_support::run_process({testing_support::brimlow(), "query", "sf_get_check_sum", "machine"});
  // An ASSERT, because the output of a failed run need not be JSON and parse would throw on it.
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["class"], "double");
  EXPECT_EQ(j["size"], nlohmann::json::array({1, 4}));
  // The same four numbers as kMachine. The JSON library compares numbers by value, so it does not
  // matter whether the program prints them with a decimal point.
  EXPECT_EQ(j["values"], nlohmann::json::array({1384740947.0, 3140117146.0, 1708881779.0, 2907309304.0}));
}

}  // namespace
