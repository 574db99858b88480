// The command road: what nobody answers ends with "Unsuccessful command.",
// and no call leaves an array value behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/support/command_call.h"
#include "tests/support/module_fixture.h"

using testing_support::ModuleTest;

namespace {

using testing_support::char_array;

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

// Each command differs from one that is answered in a character outside
// 7-bit ASCII whose low byte is the answered command's character: it reads
// as its UTF-8 bytes, so it matches nothing.
TEST_F(CommandRoad, ACharacterOutsideAsciiMatchesNoCommand) {
  size_t before = stray_arrays();
  struct Case {
    std::vector<std::u16string> texts;
    bool chart = false;  // chart 5 follows the texts
  } const cases[] = {
      {{u"\u0173f_get_check_sum"}},
      {{u"sf_mex_unloc\u016B"}},
      {{u"get_testpoint_inf\u016F", u"Brimlow"}, true},
      {{u"get_testpoint_info", u"Brimlo\u0177"}, true},
      {{u"sf_get_check_sum", u"library", u"Marrowfiel\u0164"}},
  };
  for (const Case& c : cases) {
    for (bool low_bytes : {false, true}) {
      std::vector<mxArray*> args;
      for (std::u16string t : c.texts) {
        if (low_bytes) {
          for (char16_t& u : t) u &= 0xFF;
        }
        args.push_back(char_array(t));
      }
      if (c.chart) args.push_back(mxCreateDoubleScalar(5));
      EXPECT_EQ(call(args), low_bytes ? "" : "Unsuccessful command.")
          << c.texts.size() << " texts" << (low_bytes ? ", low bytes only" : "");
    }
  }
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
