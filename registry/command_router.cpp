// The command road: the run-time's debugger commands first, then the
// machines' query handlers in a fixed order.
#include "registry/command_router.h"

#include "host/runtime/sf_runtime.h"

int command_router(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  return sf_debug_api(nlhs, plhs, nrhs, prhs);
}
