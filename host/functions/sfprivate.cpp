// "sfprivate": what the host knows of a block by its handle, and the
// conversions of a chart's simulation state between raw and host form.
#include <cmath>
#include <cstdio>

#include "host/block/block_record.h"
#include "host/functions/host_functions.h"
#include "host/functions/named_functions.h"
#include "host/mex/matlab_error.h"

namespace host {

namespace {

// Answers requests by name: the text in the first argument picks a branch in fn_sfprivate. Two
// requests turn the second argument into a block record through block_argument and answer from it,
// while the two state conversions pass their arguments on to sim_state_form. Results leave through
// give, and a bad argument, an unmatched handle or an unknown request throws a MatlabError.
SimStruct* block_argument(int nrhs, mxArray* prhs[], int i) {
  if (i >= nrhs || !prhs[i] || !mxIsDouble(prhs[i]) || mxIsEmpty(prhs[i]))
    throw MatlabError("sfprivate: argument " + std::to_string(i + 1) + " must be a block handle.");
  double handle = mxGetScalar(prhs[i]);
  SimStruct* S = block_by_handle(handle);
  if (!S) {
    char text[96];
    std::snprintf(text, sizeof text, "sfprivate: no block has the handle %.17g.", handle);
    throw MatlabError(text);
  }
  return S;
}

// Takes ownership of value: an output the caller did not ask for is destroyed here. With nlhs 1,
// the machine name goes out and the chart file number is freed.
void give(int nlhs, mxArray* plhs[], int i, mxArray* value) {
  if (i < nlhs) plhs[i] = value;
  else mxDestroyArray(value);
}

}  // namespace

void fn_sfprivate(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  std::string request = text_argument("sfprivate", nrhs, prhs, 0);
  if (request == "get_machine_and_chart_file_number") {
    SimStruct* S = block_argument(nrhs, prhs, 1);
    give(nlhs, plhs, 0, mxCreateString(S->machine.c_str()));
    give(nlhs, plhs, 1, mxCreateDoubleScalar(S->chart_file_number));
  } else if (request == "get_sfun_block_specialization") {
    SimStruct* S = block_argument(nrhs, prhs, 1);
    char text[64];
    // Seventeen significant digits keep different handles from printing alike; handle 3 gives
    // "block3".
    std::snprintf(text, sizeof text, "block%.17g", S->handle);
    give(nlhs, plhs, 0, mxCreateString(text));
  } else if (request == "chart_simctx_raw2high" || request == "chart_simctx_high2raw") {
    give(nlhs, plhs, 0, sim_state_form(request, nrhs, prhs));
  } else {
    throw MatlabError("sfprivate: unknown request '" + request + "'.");
  }
}

}  // namespace host
