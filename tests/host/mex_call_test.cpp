// A MEX call starts with the trap flag clear, whatever the call before it
// left: a failed MATLAB call inside it then ends the call, unless the call
// sets the flag itself. The flag is clear again after the call.
#include <gtest/gtest.h>

#include <string>

#include "host/mex/mex_call.h"
#include "mex_services.h"

namespace {

// Leaves the trap flag set and returns.
void sets_the_flag(int, mxArray*[], int, const mxArray*[]) { mexSetTrapFlag(1); }
// Sets the flag, then ends with an error of its own.
void sets_the_flag_and_fails(int, mxArray*[], int, const mxArray*[]) {
  mexSetTrapFlag(1);
  mexErrMsgTxt("failed on purpose");
}
// Calls a function that does not exist, with the trap flag as it finds it.
int status_of_undefined_call = -1;
void calls_an_undefined_function(int, mxArray*[], int, const mxArray*[]) {
  status_of_undefined_call = mexCallMATLAB(0, nullptr, 0, nullptr, "no_function_of_this_name");
}

TEST(MexCall, TheTrapFlagIsClearAtTheStartAndEndOfEveryCall) {
  struct Case {
    const char* name;
    host::MexFunction before;
    bool before_ok;
  } const cases[] = {
      {"after a call that set the flag", sets_the_flag, true},
      {"after a call that set the flag and failed", sets_the_flag_and_fails, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::call_mex_function(c.before, 0, nullptr, 0, nullptr).ok, c.before_ok);
    EXPECT_EQ(host::mex_trap_flag, 0) << "the flag is clear after the call";

    host::mex_trap_flag = 1;  // as a caller outside a call might leave it
    status_of_undefined_call = -1;
    host::MexOutcome outcome = host::call_mex_function(calls_an_undefined_function, 0, nullptr, 0, nullptr);
    EXPECT_FALSE(outcome.ok) << "the failed MATLAB call ended the MEX call";
    EXPECT_EQ(status_of_undefined_call, -1) << "mexCallMATLAB did not return";
    EXPECT_EQ(outcome.error(), "Undefined function 'no_function_of_this_name'.");
    EXPECT_EQ(host::mex_trap_flag, 0);
  }
}

}  // namespace
