// The module's single entry. A call with nlhs below zero is a block method
// (the block record in plhs[0], the method flag in prhs[3]); any other is a
// command from the command line.
#include "sfun_methods.h"
#include "mex_services.h"
#include "registry/command_router.h"
#include "registry/routing.h"

extern "C" __attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                                                   const mxArray* prhs[]) {
  if (nlhs < 0) [[likely]] return sf_run_block_call(nlhs, plhs, nrhs, prhs, &kMachineHooks);
  if (!command_router(nlhs, plhs, nrhs, prhs)) mexErrMsgTxt("Unsuccessful command.");
}
