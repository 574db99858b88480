// The host's failures swept over the module's roads: every call of every
// kind fails in turn, once (transient) and from then on (persistent), over
// a block's whole life for each chart and over each query of the command
// road. Each failure ends the road with a clear error, leaves nothing in
// the host, and leaves the module running clean.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/faults/fault_sweep.h"
#include "tests/faults/roads.h"
#include "host/runtime/runtime_state.h"
#include "sim/engine.h"
#include "tests/support/module_fixture.h"

using testing_support::fail_kinds;
using testing_support::FailKind;
using testing_support::Owned;
using testing_support::RoadRun;

using testing_support::ChartCase;
using testing_support::mode_name;
using testing_support::test_name;

namespace {

using BlockCase = std::tuple<ChartCase, FailKind, host_fail_mode>;

// Chart 6 of Brimlow in persistent mode gives "Brimlow6_", the kind's name, then "_persistent".
// GoogleTest needs names unique within a suite, so chart, kind and mode all take part.
std::string case_name(const ::testing::TestParamInfo<BlockCase>& info) {
  const auto& [chart, kind, mode] = info.param;
  return test_name(std::string(chart.machine) + std::to_string(chart.chart) + "_" + kind.name + "_" + mode_name(mode));
}

class FaultSweep : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::install_throwing_fault_handler(); }
  // Runs even when a test body leaves by an exception, so a failure still armed cannot reach the
  // next test.
  void TearDown() override { host_fail_disarm(); }
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from FaultSweep.
class BlockLifeSweep : public FaultSweep, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockLifeSweep, EveryFailingCallEndsCleanly) {
  const auto& [chart, kind, mode] = GetParam();
  int failures = 0;
  auto life = [&](const testing_support::Arm& arm) {
    return testing_support::block_life(chart.machine, chart.chart, true, arm);
  };
  auto clean = [&](const testing_support::Arm& arm) {
    return testing_support::clean_steps(chart.machine, chart.chart, arm);
  };
  // Failures are injected into `life`, while `clean` runs unarmed after each one, so damage that
  // outlasts the failed block shows up in a fresh run.
  auto findings = testing_support::sweep(life, clean, kind, mode, &failures);
  for (const std::string& f : findings) ADD_FAILURE() << f;
  EXPECT_GT(failures, 0) << "no call of the kind was made, so nothing was tried";
}

INSTANTIATE_TEST_SUITE_P(EveryChartKindAndMode, BlockLifeSweep,
                         ::testing::Combine(::testing::ValuesIn(testing_support::every_chart()), ::testing::ValuesIn(fail_kinds()),
                                            ::testing::Values(HOST_FAIL_TRANSIENT, HOST_FAIL_PERSISTENT)),
                         case_name);

// Each query the command line documents, with its arguments.
std::vector<std::vector<testing_support::Arg>> queries() {
  using testing_support::Arg;
  // Each row is one call: the command's name, then its arguments, as text or numbers. Every row
  // must succeed with nothing armed, even the one passing "wrong", because `sweep` reports a road
  // whose reference run fails and tries no failures on it.
  return {{"sf_get_check_sum"},
          {"sf_get_check_sum", "makefile"},
          {"sf_get_check_sum", "chart", 6},
          {"sf_get_check_sum", "library", "Marrowfield", 2},
          {"get_testpoint_info", "Brimlow", 5},
          {"get_testpoint_info", "Marrowfield", 2},
          {"get_autoinheritance_info", "Brimlow", 6, "LslHtuTfbWVT29sRzQidG"},
          {"get_autoinheritance_info", "Marrowfield", 2, "wrong"},
          {"get_eml_resolved_functions_info", "Brimlow", 7},
          {"get_eml_resolved_functions_info", "Marrowfield", 2},
          {"sf_mex_unlock"},
          {"sf_debug_api", "machines"},
          {"sf_debug_api", "charts"},
          {"sf_debug_api", "coverage"},
          {"sf_debug_api", "reports"}};
}

// Only kind and mode are parameters. The queries are looped over inside the test, so one running
// block serves them all.
class CommandSweep : public FaultSweep, public ::testing::WithParamInterface<std::tuple<FailKind, host_fail_mode>> {};

TEST_P(CommandSweep, EveryFailingCallOfEveryQueryEndsCleanly) {
  const auto& [kind, mode] = GetParam();
  // A running block, so that the debugger's answers list machines, charts and coverage.
  host::runtime().coverage_on = true;
  // Coverage is on while the block is added, started and stepped, and off again before the first
  // sweep. The engine stays started until all queries are done.
  sim::Engine engine(testing_support::shared_module());
  sim::Block& block = engine.add_block(testing_support::chart_block("Brimlow", 6));
  engine.start();
  engine.step();
  host::runtime().coverage_on = false;
  (void)block;
  for (const auto& query : queries()) {
    SCOPED_TRACE(testing_support::describe(query));
    // `values` owns the arrays and `args` borrows their pointers, so both must outlive the sweep.
    // They are made before the sweep takes its first counts, so they appear on both sides of each
    // comparison and are not reported as left behind.
    std::vector<Owned> values;
    std::vector<const mxArray*> args;
    for (const auto& a : query) {
      values.emplace_back(a.make());
      args.push_back(values.back().get());
    }
    auto road = [&](const testing_support::Arm& arm) { return testing_support::command_call(args, arm); };
    // The query serves as its own clean check: after each failure it must give the same answer as
    // before. No failure count is asked for, so a query that makes no call of this kind passes,
    // its sweep ending at k = 1.
    for (const std::string& f : testing_support::sweep(road, road, kind, mode)) ADD_FAILURE() << f;
  }
  engine.terminate();
  // The runtime outlives this test's engine, so coverage left in it would still be there for the
  // next test.
  host::runtime().coverage.clear();
}

// Six kinds in two modes give twelve tests, each going through the whole query list. File writes
// are not among these kinds.
INSTANTIATE_TEST_SUITE_P(EveryKindAndMode, CommandSweep,
                         ::testing::Combine(::testing::ValuesIn(fail_kinds()),
                                            ::testing::Values(HOST_FAIL_TRANSIENT, HOST_FAIL_PERSISTENT)),
                         [](const auto& info) {
                           return test_name(std::string(std::get<0>(info.param).name) + "_" +
                                            mode_name(std::get<1>(info.param)));
                         });

}  // namespace
