// The module's single entry. A call with nlhs below zero is a block method
// (the block record in plhs[0], the method flag in prhs[3]); any other is a
// command from the command line.
#include "host/block/sfun_methods.h"
#include "host/mex/mex_services.h"
#include "registry/command_router.h"
#include "registry/routing.h"

extern "C" __attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                                                   const mxArray* prhs[]) {
  install_block_methods(nlhs, plhs, nrhs, prhs);
  if (nlhs < 0) {
    sf_run_block_method(sf_block_of_call(plhs), sf_flag_of_call(nrhs, prhs));
    return;
  }
  if (!command_router(nlhs, plhs, nrhs, prhs)) mexErrMsgTxt("Unsuccessful command.");
}
