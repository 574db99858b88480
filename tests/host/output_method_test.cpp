// The host's output method and the step tables it hands the gateway: the
// order of a block's step slots by its sample time, an error stop left in
// the error status, and tables that follow the block record as the host
// changes it.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "chart_info.h"
#include "host/block/block_record.h"
#include "sf_runtime.h"
#include "sfun_methods.h"
#include "step_tables.h"

namespace {

// What the step slots of the info record saw, in order.
struct Seen {
  SimStruct* S = nullptr;
  bool stop = false;  // the gateway ends with an error stop
  std::vector<std::string> calls;
  const ssStepTables* tables = nullptr;
  double time = 0;
};

void before(void* instance) { static_cast<Seen*>(instance)->calls.push_back("before"); }
void after(void* instance) { static_cast<Seen*>(instance)->calls.push_back("after"); }
void gateway(void* instance, const ssStepTables* tables) {
  auto* seen = static_cast<Seen*>(instance);
  seen->calls.push_back("gateway");
  seen->tables = tables;
  seen->time = tables->time;
  if (seen->stop) sf_error_stop("stopped at %g", tables->time);
}

void derivatives(void* instance) { static_cast<Seen*>(instance)->calls.push_back("derivatives"); }

// One call of the block road with the flag, as the module's entry hands it on.
void block_call(SimStruct* S, double flag_value) {
  mxArray* flag = mxCreateDoubleScalar(flag_value);
  const mxArray* prhs[4] = {nullptr, nullptr, nullptr, flag};
  mxArray* plhs[1] = {reinterpret_cast<mxArray*>(S)};
  static const sf_machine_hooks hooks{};
  sf_run_block_call(-1, plhs, 4, prhs, &hooks);
  mxDestroyArray(flag);
}

struct OutputCase {
  const char* name;
  double sample_time;
  bool stop;
  std::vector<std::string> calls;
  const char* error_status;  // null when none
};

TEST(OutputMethod, RunsTheStepSlotsItsSampleTimeHasAndLeavesAStopInTheErrorStatus) {
  const OutputCase cases[] = {
      {"inherited", -1, false, {"gateway"}, nullptr},
      {"discrete", 0.1, false, {"gateway"}, nullptr},
      {"continuous", 0, false, {"before", "gateway", "after"}, nullptr},
      {"inherited, stopped", -1, true, {"gateway"}, "stopped at 2.5"},
      {"continuous, stopped", 0, true, {"before", "gateway"}, "stopped at 2.5"},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimStruct* S = host::create_block("M/S/C", "Brimlow", 5, {{SS_UINT8, 4, true}}, {{SS_DOUBLE, 1, true}}, {},
                                      c.sample_time);
    static const sf_machine_hooks hooks{};
    sf_install_block_methods(S, &hooks);
    Seen seen;
    seen.S = S;
    seen.stop = c.stop;
    SFc_chart_info info{};
    info.instance = &seen;
    info.gateway = gateway;
    info.beforeMajorStep = before;
    info.afterMajorStep = after;
    ssSetUserData(S, &info);
    S->tables.time = 2.5;
    block_call(S, SS_METHOD_OUTPUTS);
    EXPECT_EQ(seen.calls, c.calls);
    EXPECT_EQ(seen.tables, ssGetStepTables(S));
    EXPECT_EQ(seen.time, 2.5);
    const char* status = ssGetErrorStatus(S);
    if (c.error_status) {
      ASSERT_NE(status, nullptr);
      EXPECT_EQ(std::string(status), c.error_status);
    } else {
      EXPECT_EQ(status, nullptr) << status;
    }
    host::destroy_block(S);
  }
}

// One block called with flags in turn, each run by its own method whatever
// flag came before it: the slot of a flag truncated toward zero, a flag
// outside the slots refused.
TEST(BlockRoadFlags, EachRunsItsMethodWhateverFlagCameBefore) {
  struct FlagCall {
    double flag;
    const char* call;          // what the step slots saw, or null
    const char* error_status;  // null when none
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const char* const sample_times = "mdlInitializeSampleTimes in sfc_sf should never be called directly";
  const char* const invalid = "Invalid flag encountered in simulink";
  const FlagCall calls[] = {
      {104, "gateway", nullptr},       {106, "derivatives", nullptr}, {104.75, "gateway", nullptr},
      {106.5, "derivatives", nullptr}, {101.99, nullptr, sample_times}, {104, "gateway", nullptr},
      {nan, nullptr, invalid},         {104, "gateway", nullptr},       {-104, nullptr, invalid},
      {104.25, "gateway", nullptr},    {106, "derivatives", nullptr},  {106, "derivatives", nullptr},
  };
  SimStruct* S = host::create_block("M/S/C", "Brimlow", 5, {{SS_UINT8, 4, true}}, {{SS_DOUBLE, 1, true}});
  static const sf_machine_hooks hooks{};
  sf_install_block_methods(S, &hooks);
  Seen seen;
  SFc_chart_info info{};
  info.instance = &seen;
  info.gateway = gateway;
  info.onDerivatives = derivatives;
  ssSetUserData(S, &info);
  for (size_t i = 0; i < std::size(calls); ++i) {
    const FlagCall& c = calls[i];
    SCOPED_TRACE(testing::Message() << "call " << i << ", flag " << c.flag);
    ssSetErrorStatus(S, nullptr);
    seen.calls.clear();
    block_call(S, c.flag);
    EXPECT_EQ(seen.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    const char* status = ssGetErrorStatus(S);
    EXPECT_EQ(std::string(status ? status : ""), std::string(c.error_status ? c.error_status : ""));
  }
  host::destroy_block(S);
}

// The step tables are what the single accessors give, after every change
// the host makes to the block: a registration, an allocation, a pointed
// input port, a new time.
TEST(StepTables, FollowTheBlockRecord) {
  SimStruct* S = host::create_block("M/S/C", "Brimlow", 5, {{SS_UINT8, 4, true}, {SS_DOUBLE, 1, false}},
                                    {{SS_DOUBLE, 1, true}, {SS_DOUBLE, 2, true}});
  const ssStepTables* tables = ssGetStepTables(S);
  auto expect_as_accessors = [&](const char* after) {
    SCOPED_TRACE(after);
    ASSERT_EQ(ssGetStepTables(S), tables);
    EXPECT_EQ(tables->time, ssGetT(S));
    ssPortTable ports = ssGetPortTable(S);
    EXPECT_EQ(tables->ports.inputs, 2);
    EXPECT_EQ(tables->ports.input_signals, ports.input_signals);
    EXPECT_EQ(tables->ports.input_signals[0], host::input_signal(S, 0));
    EXPECT_EQ(tables->ports.input_signals[1], nullptr);  // no direct feedthrough
    EXPECT_EQ(tables->ports.outputs, 2);
    for (int p = 0; p < 2; ++p) EXPECT_EQ(tables->ports.output_signals[p], ssGetOutputPortSignal(S, p));
    ssDWorkTable dwork = ssGetDWorkTable(S);
    EXPECT_NE(tables->dwork.registration, 0u);
    EXPECT_EQ(tables->dwork.registration, dwork.registration);
    ASSERT_EQ(tables->dwork.count, dwork.count);
    for (int i = 0; i < tables->dwork.count; ++i) {
      EXPECT_EQ(tables->dwork.data[i], ssGetDWork(S, i));
      EXPECT_EQ(tables->dwork.shapes[i].type, ssGetDWorkDataType(S, i));
      EXPECT_EQ(tables->dwork.shapes[i].width, ssGetDWorkWidth(S, i));
    }
  };
  expect_as_accessors("making the block");
  uint64_t made = tables->dwork.registration;

  ssSetNumDWork(S, 2);
  ssSetDWorkDataType(S, 0, SS_INT32);
  ssSetDWorkDataType(S, 1, SS_UINT8);
  ssSetDWorkWidth(S, 1, 3);
  expect_as_accessors("registering work vectors");
  EXPECT_EQ(tables->dwork.count, 0);
  uint64_t registered = tables->dwork.registration;
  EXPECT_NE(registered, made);

  host::allocate_work_vectors(S);
  expect_as_accessors("allocating them");
  EXPECT_EQ(tables->dwork.count, 2);
  EXPECT_NE(tables->dwork.registration, registered);

  const uint8_t elsewhere[4] = {1, 2, 3, 4};
  host::point_input(S, 0, elsewhere, SS_UINT8, 4);
  expect_as_accessors("pointing an input port");
  EXPECT_EQ(tables->ports.input_signals[0], elsewhere);
  host::own_input(S, 0);
  expect_as_accessors("pointing it back");

  S->tables.time = 7.25;
  expect_as_accessors("a new time");
  EXPECT_EQ(ssGetT(S), 7.25);
  host::destroy_block(S);
}

}  // namespace
