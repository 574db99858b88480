// The block road through mexFunction: the flag table, routing by machine
// and chart file number, and the calls that carry bad flags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "host/mex/matlab_error.h"
#include "host/mex/mex_call.h"
#include "tests/support/module_fixture.h"

using testing_support::chart_block;
using testing_support::ModuleTest;

namespace {

// Calls mexFunction for the block with a flag value, as a host does, and
// gives the MATLAB error text (empty when the call returned).
std::string call_flag(sim::Module& module, SimStruct* S, const mxArray* flag) {
  // The record travels in plhs[0] cast to an mxArray pointer, together with an nlhs of -1; the
  // first three right-hand arguments are just empty placeholders.
  mxArray* plhs[1] = {reinterpret_cast<mxArray*>(S)};
  mxArray* empty = mxCreateDoubleMatrix_730(0, 0, mxREAL);
  const mxArray* prhs[4] = {empty, empty, empty, flag};
  // A MATLAB error comes back as an outcome instead of an exception, so the placeholder is
  // destroyed on failure too.
  host::MexOutcome outcome = host::call_mex_function(module.entry(), -1, plhs, 4, prhs);
  mxDestroyArray(empty);
  return outcome.ok ? "" : outcome.error();
}

// Separates the two ways a call can complain: a MATLAB error fails the expectation here, while a
// message in the block's error status is returned. Clearing the status first keeps an earlier
// call's message from being read as this one's. An empty result means the method left no error.
std::string status_after(sim::Module& module, SimStruct* S, double flag) {
  ssSetErrorStatus(S, nullptr);
  mxArray* f = mxCreateDoubleScalar(flag);
  std::string error = call_flag(module, S, f);
  mxDestroyArray(f);
  EXPECT_EQ(error, "");
  const char* status = ssGetErrorStatus(S);
  return status ? status : "";
}

class BlockRoad : public ModuleTest {};

// The same block is called before and after its methods are installed. Flag 101 shows the
// difference: first it is an unexpected call, later the installed method answers with its own
// message.
TEST_F(BlockRoad, FlagsThatNoMethodServesGiveTheirMessages) {
  sim::Block& block = engine().add_block(chart_block("Brimlow", 5));
  sim::Module& m = testing_support::shared_module();
  SimStruct* S = block.record();
  struct Case {
    double flag;
    const char* status;
  } before_install[] = {
      {104, "Unexpected call to mdlOutputs"},
      {102, "Unexpected call to mdlInitializeConditions"},
      {101, "Unexpected call to mdlInitializeSampleTimes"},
  };
  for (const Case& c : before_install) EXPECT_EQ(status_after(m, S, c.flag), c.status) << c.flag;

  engine().start();  // installs the methods at set work widths
  // The refused numbers include both neighbours of the slots, 100 and 146, and also 105, which
  // lies between two accepted flags. Converting NaN, an infinity or 1e300 to int is undefined in
  // C++, so the range has to be tested on the double itself. An empty status means the flag was
  // accepted, whether or not a method ran.
  const Case cases[] = {
      {101, "mdlInitializeSampleTimes in sfc_sf should never be called directly"},
      {103, "To have a variable sample time, you must define MDL_GET_TIME_OF_NEXT_VAR_HIT and add a "
            "mdlGetTimeOfNextVarHit routine"},
      {112, "Unexpected call to mdlCheckParameters"},
      {113, "Unexpected call to mdlSetInputPortDataType"},
      {116, "Unexpected call to mdlSetOutputPortWidth"},
      {120, "Unexpected call to mdlSetInputPortComplexSignal"},
      {123, "Unexpected call to mdlSetOutputPortSampleTime"},
      {126, "Unexpected call to mdlSetInputPortDimensionInfo"},
      {128, "Unexpected call to mdlSetInputPortFrameData"},
      {131, "Unexpected call to mdlSetDefaultPortDimensionInfo"},
      {133, "Unexpected call to mdlSetDefaultPortComplexSignals"},
      {142, "Unexpected call to mdlInitializePropagationPass"},
      {105, "Invalid flag encountered in simulink"},
      {100, "Invalid flag encountered in simulink"},
      {146, "Invalid flag encountered in simulink"},
      {-3, "Invalid flag encountered in simulink"},
      {std::nan(""), "Invalid flag encountered in simulink"},
      {1e300, "Invalid flag encountered in simulink"},
      {-1e300, "Invalid flag encountered in simulink"},
      {std::numeric_limits<double>::infinity(), "Invalid flag encountered in simulink"},
      {104.9, ""},  // truncated toward zero: an output step
      {106, ""},    // no derivatives method: nothing runs
      {108, ""},
      {134, ""},
      {139, ""},
      {140, ""},
      {119, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(status_after(m, S, c.flag), c.status) << c.flag;
}

// Flags that truncate toward zero into or just out of the slots, and flags
// past the int range whose low bits would name a slot if they wrapped.
TEST_F(BlockRoad, FlagsAreTruncatedTowardZeroAndNeverWrapIntoTheSlots) {
  sim::Block& block = engine().add_block(chart_block("Brimlow", 5));
  sim::Module& m = testing_support::shared_module();
  engine().start();
  const std::string invalid = "Invalid flag encountered in simulink";
  const std::string sample_times = "mdlInitializeSampleTimes in sfc_sf should never be called directly";
  // Adding or subtracting 2^32 leaves the low 32 bits at 101, a real slot. The cases with 2^31
  // leave 101 in the low 31 bits. A double holds these sums exactly, so no rounding blurs them.
  const double wrap = 4294967296.0;  // 2^32
  // 101.99 must act as 101, where rounding would give 102, and 106.5 acts as 106. 99.99 becomes 99
  // and 146.5 becomes 146, both outside the slots, while -0.5 becomes 0 and is refused as well.
  struct Case {
    double flag;
    std::string status;
  } cases[] = {
      {99.99, invalid},          {-0.5, invalid},           {146.5, invalid},
      {101.99, sample_times},    {106.5, ""},               {wrap + 101, invalid},
      {101 - wrap, invalid},     {2147483648.0 + 101, invalid}, {-2147483648.0 + 101, invalid},
      {2 * wrap + 101, invalid}, {-std::numeric_limits<double>::infinity(), invalid},
  };
  for (const Case& c : cases) EXPECT_EQ(status_after(m, block.record(), c.flag), c.status) << c.flag;
}

// The setting is part of the block's description, so it has to be in place before start() installs
// the methods. With the value 2, flags 144 and 145 still get the unexpected-call messages after
// the start.
TEST_F(BlockRoad, SimStateMethodsNeedTheSimStateSetting) {
  host::BlockSettings settings;
  settings.sim_state_setting = 2;
  sim::Block& block = engine().add_block(chart_block("Brimlow", 5, "M/S/C", settings));
  engine().start();
  sim::Module& m = testing_support::shared_module();
  EXPECT_EQ(status_after(m, block.record(), 144), "Unexpected call to mdlGetSimState");
  EXPECT_EQ(status_after(m, block.record(), 145), "Unexpected call to mdlSetSimState");
}

TEST_F(BlockRoad, BadFlagArgumentsEndTheCallWithAClearError) {
  sim::Block& block = engine().add_block(chart_block("Brimlow", 5));
  sim::Module& m = testing_support::shared_module();
  // Counted before this test makes its own arrays and compared after it destroys them, so whatever
  // the failed calls leave behind shows up.
  size_t before = stray_arrays();
  // The characters spell a flag that would be served as a number; text must be refused, not
  // parsed.
  mxArray* text = mxCreateString("104");
  mxArray* empty = mxCreateDoubleMatrix_730(0, 0, mxREAL);
  const std::string expected = "A block method call needs the method flag as a number in prhs[3].";
  EXPECT_EQ(call_flag(m, block.record(), text), expected);
  // The empty matrix has a numeric class but no element to read, so checking the class is not
  // enough.
  EXPECT_EQ(call_flag(m, block.record(), empty), expected);
  mxArray* plhs[1] = {reinterpret_cast<mxArray*>(block.record())};
  // With three arguments there is no prhs[3], so the count must be checked before the flag is
  // read.
  const mxArray* prhs[3] = {empty, empty, empty};
  EXPECT_EQ(host::call_mex_function(m.entry(), -1, plhs, 3, prhs).error(), expected);
  // A genuine mxArray stands where the block record belongs. The flag is a proper number this
  // time, so the complaint can come only from plhs[0].
  mxArray* not_a_block[1] = {empty};
  mxArray* start = mxCreateDoubleScalar(117);
  const mxArray* flag_args[4] = {empty, empty, empty, start};
  EXPECT_EQ(host::call_mex_function(m.entry(), -1, not_a_block, 4, flag_args).error(),
            "A block method call needs the block record in plhs[0].");
  mxDestroyArray(text);
  mxDestroyArray(empty);
  mxDestroyArray(start);
  EXPECT_EQ(stray_arrays(), before);
}

struct NotPresentCase {
  std::string machine;
  double chart;
  std::string path;
  std::string name_shown;
};

// googletest finds this overload by argument-dependent lookup and uses it to describe a failing
// case.
void PrintTo(const NotPresentCase& c, std::ostream* os) { *os << c.machine << " chart " << c.chart << " at " << c.path; }

class NotPresent : public ModuleTest, public ::testing::WithParamInterface<NotPresentCase> {};

// The block is added outside the try, because a wrong machine or chart must be accepted there and
// reported by start().
TEST_P(NotPresent, StopsWithTheChartNameFromThePath) {
  const NotPresentCase& c = GetParam();
  sim::BlockDesc desc;
  desc.path = c.path;
  desc.machine = c.machine;
  desc.chart = c.chart;
  engine().add_block(desc);
  try {
    engine().start();
    FAIL() << "the start went through";
  } catch (const sim::SimulationError& e) {
    EXPECT_EQ(std::string(e.what()), "The chart name " + c.name_shown +
                                         " is not present in the compiled state machine. Cannot continue simulation.");
  }
}

const std::string kLong(950, 'x');

// The expected name is the path after its first slash: "Brimlow/Link/Decoder" gives
// "Link/Decoder", and a path without a slash gives an empty name. A name of 899 characters is
// shown whole, while one of 950 loses its first 50 and becomes "..." plus the last 900. A chart
// number that is NaN or beyond the int range must also end in this message and not reach some
// chart by conversion.
INSTANTIATE_TEST_SUITE_P(
    Routing, NotPresent,
    ::testing::Values(NotPresentCase{"Brimlow", 9, "Brimlow/Link/Decoder", "Link/Decoder"},
                      NotPresentCase{"Marrowfield", 5, "Brimlow/Sensor/Cell", "Sensor/Cell"},
                      NotPresentCase{"brimlow", 5, "Model/Sub/Chart", "Sub/Chart"},  // names are case-sensitive
                      NotPresentCase{"Nowhere", 2, "NoSlash", ""},
                      NotPresentCase{"Brimlow", std::nan(""), "M/a", "a"},
                      NotPresentCase{"Brimlow", 5.9e12, "M/b", "b"},
                      NotPresentCase{"Brimlow", 9, "M/" + std::string(899, 'y'), std::string(899, 'y')},
                      NotPresentCase{"Brimlow", 9, "M/" + kLong, "..." + kLong.substr(50)}),
    [](const ::testing::TestParamInfo<NotPresentCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
