// The module's failure paths, reached by failing a host service on demand:
// each stops with its own text and leaves nothing behind.
#include <gtest/gtest.h>

#include "host/arrays/host_inspect.h"
#include "host/functions/optim_info.h"
#include "mex_services.h"

#include "tests/support/module_fixture.h"

using testing_support::chart_block;
using testing_support::ModuleTest;
using testing_support::simulation_error_of;

namespace {

// Drives chart blocks method by method into a stop, then compares the stop's text and, where it
// matters, checks that no instance, lock or array remains. Three tests arm a countdown that makes
// a chosen allocation or MATLAB call fail; the last two reach their stops through code generation
// settings and the answers the host is told to give. The countdowns are shared by the whole
// process, so the fixture clears both after each test.
class FailurePaths : public ModuleTest {
 protected:
  void TearDown() override {
    // Cleared before the base class tears down, so that a countdown a test did not use up cannot
    // fail a call made there.
    host_fail_after(HOST_FAIL_ALLOCATION, 0);
    host_fail_after(HOST_FAIL_MATLAB_CALL, 0);
    ModuleTest::TearDown();
  }
};

TEST_F(FailurePaths, NoMemoryForTheChartInstance) {
  sim::Block& b = engine().add_block(chart_block("Brimlow", 6));
  engine().call(b, SS_METHOD_SET_WORK_WIDTHS);
  // Armed only after the work widths are set, so the first allocation inside start is the one that
  // fails.
  host_fail_after(HOST_FAIL_ALLOCATION, 1);
  EXPECT_EQ(simulation_error_of([&] { engine().call(b, SS_METHOD_START); }), "Could not allocate memory for chart instance.");
  EXPECT_EQ(ssGetUserData(b.record()), nullptr) << "the block keeps no instance";
  // Terminate must also accept a block whose start failed, and the module must end up unlocked.
  engine().call(b, SS_METHOD_TERMINATE);
  EXPECT_FALSE(mexIsLocked());
}

TEST_F(FailurePaths, TheWorkVectorListCannotBeDecoded) {
  sim::Block& b = engine().add_block(chart_block("Marrowfield", 2));
  // Counted after the block is added, so that only arrays made by the failing call can change the
  // number.
  size_t before = stray_arrays();
  host_fail_after(HOST_FAIL_MATLAB_CALL, 3);  // the two "sfprivate" questions, then "mxDecode"
  EXPECT_EQ(simulation_error_of([&] { engine().call(b, SS_METHOD_SET_WORK_WIDTHS); }),
            "Stateflow Internal Error: \nError calling 'mxDecode' for encoded struct array.\n");
  EXPECT_EQ(stray_arrays(), before);
}

TEST_F(FailurePaths, TheSnapshotConversionsFail) {
  sim::Block& b = engine().add_block(chart_block("Brimlow", 7));
  engine().start();
  size_t before = stray_arrays();
  // The description decodes through one call; the conversion is the next.
  host_fail_after(HOST_FAIL_MATLAB_CALL, 2);
  // The destroy is reached only if no stop occurs; it then frees the returned state, so the failed
  // expectation does not leak as well.
  EXPECT_EQ(simulation_error_of([&] { mxDestroyArray(engine().get_sim_state(b)); }),
            "Stateflow Internal Error: \nError calling 'chart_simctx_raw2high'.\n");
  EXPECT_EQ(stray_arrays(), before);
  // The countdown was spent on the failure above, so this call succeeds and supplies a genuine
  // state to restore.
  mxArray* state = engine().get_sim_state(b);
  host_fail_after(HOST_FAIL_MATLAB_CALL, 2);
  EXPECT_EQ(simulation_error_of([&] { engine().set_sim_state(b, state); }),
            "Stateflow Internal Error: \nError calling 'chart_simctx_high2raw'.\n");
  // A failed restore leaves the state with its caller. It must go before the count, because it did
  // not exist when the first count was taken.
  mxDestroyArray(state);
  EXPECT_EQ(stray_arrays(), before);
}

TEST_F(FailurePaths, ThePersistentVariablesOfCodeGenerationDiffer) {
  host::BlockSettings settings;
  settings.external_mode = true;
  sim::Block& b = engine().add_block(chart_block("Brimlow", 6, "M/S/C", settings));
  // The generated code's work vectors: element type and width of each.
  host::optim_info().answers["dworkInfo"] = {SS_INT32, 1, SS_BOOLEAN, 1, SS_BOOLEAN, 1, SS_UINT8,   1,
                                             SS_UINT8, 80, SS_BOOLEAN, 1, SS_UINT8,  80, SS_BOOLEAN, 1,
                                             SS_DOUBLE, 1, SS_BOOLEAN, 1, SS_DOUBLE, 1, SS_BOOLEAN, 1,
                                             SS_DOUBLE, 1, SS_BOOLEAN, 1, SS_UINT8, 200, SS_BOOLEAN, 1};
  engine().call(b, SS_METHOD_SET_WORK_WIDTHS);
  // The answers outlive the test, so each is erased once it has been used.
  host::optim_info().answers.erase("dworkInfo");
  // The answer above holds 32 numbers, which is 16 pairs of type and width.
  EXPECT_EQ(ssGetNumDWork(b.record()), 16);
  host::optim_info().answers["dworkChecksum"] = {2958723932.0, 405416910.0, 3466944887.0, 829963157.0};
  engine().call(b, SS_METHOD_START);
  engine().call(b, SS_METHOD_INITIALIZE_CONDITIONS);  // the same words pass
  // The third word exceeds the expected one by 3 times 2^32 and reduces to 3466944887; the fourth,
  // 829963157.5, truncates to 829963157.
  host::optim_info().answers["dworkChecksum"] = {2958723932.0, 405416910.0, 3466944887.0 + 4294967296.0 * 3, 829963157.5};
  engine().call(b, SS_METHOD_INITIALIZE_CONDITIONS);  // taken modulo 2^32 after truncation
  // Only the second word differs, which is enough to stop.
  host::optim_info().answers["dworkChecksum"] = {2958723932.0, 1.0, 3466944887.0, 829963157.0};
  std::string error = simulation_error_of([&] { engine().call(b, SS_METHOD_INITIALIZE_CONDITIONS); });
  host::optim_info().answers.erase("dworkChecksum");
  // Tests the beginning of the text only; what follows is printed on failure but not fixed here.
  EXPECT_EQ(error.rfind("Code generation and simulation targets registered different sets of persistent variables "
                        "for the block.", 0), 0u)
      << error;
  engine().call(b, SS_METHOD_TERMINATE);
}

}  // namespace

namespace {

// No dworkInfo answer is given, so the block registers no work vectors. Setting widths and
// starting still pass, and the stop comes when initialise asks for vector 0.
TEST_F(FailurePaths, GeneratedCodeWithoutWorkVectorsStopsInitialiseCleanly) {
  host::BlockSettings settings;
  settings.code_generation = true;
  sim::Block& b = engine().add_block(chart_block("Brimlow", 7, "M/S/C", settings));
  engine().call(b, SS_METHOD_SET_WORK_WIDTHS);
  engine().call(b, SS_METHOD_START);
  EXPECT_EQ(simulation_error_of([&] { engine().call(b, SS_METHOD_INITIALIZE_CONDITIONS); }),
            "Stateflow Internal Error: \nThe block has 0 work vectors; work vector 0 was asked for.\n");
  engine().call(b, SS_METHOD_TERMINATE);
}

}  // namespace
