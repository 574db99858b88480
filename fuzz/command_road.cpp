// The command road: an argument list built from the fuzz bytes goes through
// the module's mexFunction, as MATLAB's tools call it, with room for 0 to 2
// answers. Whatever the call answers or raises, once its answers are
// destroyed the host holds exactly the values it held before.
#include "fuzz/command_args.h"
#include "fuzz/target.h"
#include "host/mex/mex_call.h"
#include "tests/support/module_fixture.h"

namespace {

int run_command_road(const uint8_t* data, size_t size) {
  fuzz::set_up();
  fuzz::LiveValues before = fuzz::LiveValues::now();
  {
    fuzz::Input in(data, size);
    fuzz::CommandCall call;
    fuzz::read_command_call(in, call);
    // The platform always passes room for one answer, even when nlhs is 0.
    mxArray* plhs[fuzz::kMaxNlhs + 1] = {};
    std::vector<const mxArray*> prhs(call.args.begin(), call.args.end());
    host::MexOutcome outcome = host::call_mex_function(testing_support::shared_module().entry(), call.nlhs, plhs,
                                                       static_cast<int>(prhs.size()), prhs.data());
    if (!outcome.ok && outcome.error().empty()) fuzz::finding("command road: a call ended with an empty error text");
    for (mxArray* answer : plhs) mxDestroyArray(answer);
  }
  fuzz::expect_back_at(before, "command road");
  return 0;
}

}  // namespace

BRIMLOW_FUZZ_TARGET(command_road, run_command_road)
