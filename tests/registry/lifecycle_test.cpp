// The machines' global start and end, and the MEX lock, over the life of
// several blocks.
#include <gtest/gtest.h>

#include "host/arrays/host_inspect.h"
#include "host/functions/optim_info.h"
#include "mex_services.h"
#include "tests/support/module_fixture.h"

using testing_support::chart_block;
using testing_support::ModuleTest;

namespace {

// Drives chart blocks through set work widths, start, RTW and terminate, and checks what each step
// leaves in the host: the machine list, the termination count, the MEX lock, the work vectors and
// the persistent arrays. Much of that state is shared by the blocks of one process, so running
// counters are read beforehand and compared as differences. Where the methods are called singly,
// set work widths comes before start. The failure tests switch a fault on just before the call
// that must fail and off again before their last checks.
class Lifecycle : public ModuleTest {};

std::vector<uint32_t> machine_numbers() {
  std::vector<uint32_t> numbers;
  for (const auto& m : host::runtime().machines) numbers.push_back(m.number);
  return numbers;
}

// Two blocks of the same chart share one registration: the first start fills the machine list, the
// second adds nothing, and the first terminate empties it for both.
TEST_F(Lifecycle, MachinesRegisterOnceAndEndAtTheFirstTerminate) {
  sim::Block& a = engine().add_block(chart_block("Brimlow", 5, "M/A/C"));
  sim::Block& b = engine().add_block(chart_block("Brimlow", 5, "M/B/C"));
  long terminations = host::runtime().terminations;

  for (sim::Block* block : {&a, &b}) engine().call(*block, SS_METHOD_SET_WORK_WIDTHS);
  engine().call(a, SS_METHOD_START);
  ASSERT_EQ(host::runtime().machines.size(), 2u);
  EXPECT_EQ(host::runtime().machines[0].name, "Brimlow");
  EXPECT_EQ(host::runtime().machines[0].is_library, 0);
  EXPECT_EQ(host::runtime().machines[0].chart_count, 3);
  EXPECT_EQ(host::runtime().machines[0].target, "sfun");
  EXPECT_EQ(host::runtime().machines[1].name, "Marrowfield");
  EXPECT_EQ(host::runtime().machines[1].is_library, 1);
  EXPECT_EQ(host::runtime().machines[1].chart_count, 1);
  EXPECT_EQ(host::runtime().machines[1].data_threshold, 0);
  // The numbers are kept and not just their count, so a second start that ended the machines and
  // registered them anew would be noticed.
  std::vector<uint32_t> first = machine_numbers();
  EXPECT_TRUE(mexIsLocked());

  engine().call(b, SS_METHOD_START);
  EXPECT_EQ(machine_numbers(), first) << "the second start registers nothing";

  engine().call(a, SS_METHOD_TERMINATE);
  EXPECT_FALSE(mexIsLocked()) << "every terminate unlocks completely";
  EXPECT_TRUE(host::runtime().machines.empty());
  EXPECT_EQ(host::runtime().terminations, terminations + 1);
  engine().call(b, SS_METHOD_TERMINATE);
  EXPECT_EQ(host::runtime().terminations, terminations + 1) << "the remaining blocks end after the debugger";

  sim::Block& c = engine().add_block(chart_block("Brimlow", 5, "M/C/C"));
  engine().call(c, SS_METHOD_SET_WORK_WIDTHS);
  engine().call(c, SS_METHOD_START);
  std::vector<uint32_t> again = machine_numbers();
  ASSERT_EQ(again.size(), 2u);
  // Comparing the first new number with the last old one asks for more than a difference: after
  // old numbers 1 and 2, the new list must begin at 3 or later.
  EXPECT_GT(again[0], first[1]) << "a new simulation registers with fresh numbers";
  engine().call(c, SS_METHOD_TERMINATE);
}

// The test has a module object and an engine of its own, so the unload at its end acts on them and
// not on what the fixture holds.
TEST_F(Lifecycle, TheModuleStaysLoadedWhileLocked) {
  sim::Module module(BRIMLOW_MODULE);
  sim::Engine engine(module);
  engine.add_block(chart_block("Brimlow", 5));
  engine.start();
  EXPECT_TRUE(mexIsLocked());
  EXPECT_FALSE(module.unload());
  EXPECT_TRUE(module.loaded());
  engine.terminate();
  EXPECT_FALSE(mexIsLocked());
  EXPECT_TRUE(module.unload());
  EXPECT_FALSE(module.loaded());
}

TEST_F(Lifecycle, CodeGenerationRegistersNoMachineAndNoWorkVectors) {
  host::BlockSettings settings;
  settings.code_generation = true;
  sim::Block& block = engine().add_block(chart_block("Brimlow", 5, "M/S/C", settings));
  // Both counts are read after the block is added, so the rise by one below belongs to set work
  // widths alone.
  size_t before = stray_arrays(), persistent_before = host_persistent_arrays();
  engine().call(block, SS_METHOD_SET_WORK_WIDTHS);
  EXPECT_EQ(host_persistent_arrays(), persistent_before + 1) << "set work widths cached the optimisation info";
  EXPECT_EQ(ssGetNumDWork(block.record()), 0);
  EXPECT_EQ(block.record()->rtwcg, 1);
  EXPECT_EQ(ssGetFlags(block.record()) & (1u << 14), 0u) << "inlinable";
  EXPECT_NE(ssGetFlags(block.record()) & (1u << 10), 0u);
  EXPECT_NE(ssGetOptions(block.record()) & (1u << 29), 0u);
  EXPECT_EQ(block.record()->host_settings[SS_SETTING_INLINABLE], std::vector<intptr_t>{1});
  EXPECT_EQ(block.record()->host_settings[SS_SETTING_WORK_WIDTHS_SET], std::vector<intptr_t>{1});
  EXPECT_EQ(block.record()->input_optim_opts[0], 1);
  engine().call(block, SS_METHOD_START);
  EXPECT_TRUE(host::runtime().machines.empty());
  engine().call(block, SS_METHOD_RTW);
  ASSERT_EQ(block.record()->rtw_pairs.size(), 1u);
  EXPECT_EQ(block.record()->rtw_pairs[0].name, "StateflowChartType");
  EXPECT_EQ(block.record()->rtw_pairs[0].value, "Embedded MATLAB");
  engine().call(block, SS_METHOD_TERMINATE);
  EXPECT_EQ(host_persistent_arrays(), persistent_before) << "terminate released the optimisation info";
  EXPECT_EQ(stray_arrays(), before);
}

// A start that fails before the chart instance exists leaves no instance
// for terminate to hand over, and still the cached optimisation info goes:
// the next simulation asks for it again.
TEST_F(Lifecycle, TerminateAfterAFailedStartReleasesTheOptimisationInfo) {
  // Code generation and external mode both make set work widths request the optimisation info, so
  // both are taken through the same failing start.
  struct Case {
    const char* name;
    bool code_generation, external_mode;
  } const cases[] = {{"code generation", true, false}, {"external mode", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_engine();
    host::BlockSettings settings;
    settings.code_generation = c.code_generation;
    settings.external_mode = c.external_mode;
    sim::Block& block = engine().add_block(chart_block("Brimlow", 6, "M/S/C", settings));
    size_t persistent_before = host_persistent_arrays();
    long requests = host::optim_info().preload_requests;
    engine().call(block, SS_METHOD_SET_WORK_WIDTHS);
    EXPECT_EQ(host::optim_info().preload_requests, requests + 1);
    // Armed only after set work widths, so the allocation that fails is the one for the chart
    // instance inside start, as the error text confirms.
    host_fail_after(HOST_FAIL_ALLOCATION, 1);
    try {
      engine().call(block, SS_METHOD_START);
      ADD_FAILURE() << "start went through";
    } catch (const sim::SimulationError& e) {
      EXPECT_STREQ(e.what(), "Could not allocate memory for chart instance.");
    }
    host_fail_after(HOST_FAIL_ALLOCATION, 0);
    ASSERT_EQ(ssGetUserData(block.record()), nullptr) << "the block keeps no instance";
    engine().call(block, SS_METHOD_TERMINATE);
    EXPECT_EQ(host_persistent_arrays(), persistent_before) << "terminate released the optimisation info";

    reset_engine();
    sim::Block& next = engine().add_block(chart_block("Brimlow", 6, "M/S/C", settings));
    engine().call(next, SS_METHOD_SET_WORK_WIDTHS);
    // The total is one request for the first block and one for this one; it would stay at requests
    // + 1 if terminate had left the cached info in place.
    EXPECT_EQ(host::optim_info().preload_requests, requests + 2) << "the next simulation asks again";
    engine().call(next, SS_METHOD_TERMINATE);
  }
}

TEST_F(Lifecycle, PlainSimulationRegistersTheChartsWorkVectors) {
  sim::Block& block = engine().add_block(chart_block("Brimlow", 5));
  engine().start();
  SimStruct* S = block.record();
  // An ASSERT, because the loop and the read below index work vectors 0 to 3.
  ASSERT_EQ(ssGetNumDWork(S), 4);
  const DTypeId types[] = {SS_INT32, SS_BOOLEAN, SS_BOOLEAN, SS_UINT8};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ssGetDWorkDataType(S, i), types[i]) << i;
    EXPECT_EQ(ssGetDWorkWidth(S, i), 1) << i;
  }
  // The first work vector holds -1 once the engine has started, so one left at zero would fail
  // here.
  EXPECT_EQ(*static_cast<int32_t*>(ssGetDWork(S, 0)), -1);
  const uint32_t checksum[] = {2793631840u, 2621228276u, 2623185480u, 227200228u};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ssGetChecksumVal(S, i), checksum[i]);
  EXPECT_TRUE(block.record()->rtw_pairs.empty());
}

TEST_F(Lifecycle, AFailedOptimisationInfoRequestStopsSetWorkWidths) {
  host::BlockSettings settings;
  settings.external_mode = true;
  sim::Block& block = engine().add_block(chart_block("Brimlow", 5, "M/S/C", settings));
  size_t before = stray_arrays();
  host::optim_info().fail_preload = true;
  try {
    engine().call(block, SS_METHOD_SET_WORK_WIDTHS);
    ADD_FAILURE() << "set work widths went through";
  } catch (const sim::SimulationError& e) {
    EXPECT_STREQ(e.what(), "Stateflow Internal Error: \nError calling preload_infomatman_for_rtw_optimization_info.\n");
  }
  // The switch lives in shared host state, and left on it would fail the requests of later tests.
  // Control gets here whether or not the call threw, since ADD_FAILURE only records.
  host::optim_info().fail_preload = false;
  EXPECT_EQ(stray_arrays(), before);
}

}  // namespace
