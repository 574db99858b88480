// The command road: what nobody answers ends with "Unsuccessful command.",
// and no call leaves an array value behind.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/module_fixture.h"

using testing_support::ModuleTest;

namespace {

class CommandRoad : public ModuleTest {
 protected:
  // The MATLAB error of the call, empty when it was answered; the answer is destroyed.
  std::string call(std::vector<mxArray*> args) {
    std::vector<const mxArray*> prhs(args.begin(), args.end());
    std::string error;
    try {
      mxDestroyArray(sim::command(testing_support::shared_module(), prhs));
    } catch (const sim::SimulationError& e) {
      error = e.what();
    }
    for (mxArray* a : args) mxDestroyArray(a);
    return error;
  }
};

TEST_F(CommandRoad, CallsNobodyAnswersAreUnsuccessful) {
  size_t before = stray_arrays();
  const char* fields[] = {"a"};
  EXPECT_EQ(call({}), "Unsuccessful command.");
  EXPECT_EQ(call({mxCreateDoubleScalar(3)}), "Unsuccessful command.");
  EXPECT_EQ(call({mxCreateDoubleScalar(std::nan("")), mxCreateString("x")}), "Unsuccessful command.");
  EXPECT_EQ(call({mxCreateStructMatrix_730(1, 1, 1, fields), mxCreateCellMatrix_700(2, 2)}), "Unsuccessful command.");
  EXPECT_EQ(call({mxCreateString("no_such_command")}), "Unsuccessful command.");
  EXPECT_EQ(call({mxCreateString("sf_debug_api")}), "Unsuccessful command.") << "one argument is not enough";
  EXPECT_EQ(call({mxCreateString(std::string(5000, 's').c_str()), mxCreateString("x")}), "Unsuccessful command.");
  EXPECT_EQ(stray_arrays(), before);
}

TEST_F(CommandRoad, TheDebuggerInterfaceAnswersItsCommands) {
  size_t before = stray_arrays();
  EXPECT_EQ(call({mxCreateString("sf_debug_api"), mxCreateString("machines")}), "");
  EXPECT_EQ(call({mxCreateString("sf_debug_api"), mxCreateString("nonsense")}),
            "sf_debug_api: unknown command 'nonsense'.");
  EXPECT_EQ(call({mxCreateString("sf_debug_api"), mxCreateDoubleScalar(1)}), "sf_debug_api: the command must be a text.");
  EXPECT_EQ(stray_arrays(), before);
}

TEST_F(CommandRoad, ABlockTerminateLeavesNoArrayValue) {
  sim::Block& block = engine().add_block(testing_support::chart_block("Brimlow", 5));
  size_t before = stray_arrays();
  engine().start();
  for (int i = 0; i < 5; ++i) engine().step();
  engine().terminate();
  EXPECT_EQ(stray_arrays(), before);
  (void)block;
}

}  // namespace
