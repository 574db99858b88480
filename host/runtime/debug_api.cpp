// The run-time's debugger command interface: every command-road call whose
// first argument is "sf_debug_api" and that has at least two arguments.
#include <cstring>
#include <string>

#include "mex_services.h"
#include "host/runtime/debug_commands.h"
#include "sf_runtime.h"

namespace {

bool is_text(const mxArray* a, const char* text) {
  if (!a || !mxIsChar(a)) return false;
  char buffer[64];
  mxGetString_730(a, buffer, sizeof buffer);
  buffer[sizeof buffer - 1] = '\0';
  return std::strcmp(buffer, text) == 0;
}

}  // namespace

extern "C" int sf_debug_api(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 2 || !is_text(prhs[0], "sf_debug_api")) return 0;
  if (!mxIsChar(prhs[1])) mexErrMsgTxt("sf_debug_api: the command must be a text.");
  char command[64];
  mxGetString_730(prhs[1], command, sizeof command);
  command[sizeof command - 1] = '\0';
  host::run_debug_command(command, nlhs, plhs, nrhs - 2, prhs + 2);
  return 1;
}
