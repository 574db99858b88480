#include "host/runtime/debug_commands.h"

#include <string>

#include "host/mex/mex_services.h"
#include "host/runtime/runtime_state.h"

namespace host {

namespace {

const char* kMachineFields[] = {"name", "number", "isLibrary", "chartCount"};

mxArray* machines() {
  const auto& list = runtime().machines;
  mxArray* a = mxCreateStructMatrix_730(1, list.size(), 4, kMachineFields);
  for (size_t i = 0; i < list.size(); ++i) {
    mxSetField_730(a, i, "name", mxCreateString(list[i].name.c_str()));
    mxSetField_730(a, i, "number", mxCreateDoubleScalar(list[i].number));
    mxSetField_730(a, i, "isLibrary", mxCreateDoubleScalar(list[i].is_library));
    mxSetField_730(a, i, "chartCount", mxCreateDoubleScalar(list[i].chart_count));
  }
  return a;
}

}  // namespace

void run_debug_command(const char* command, int nlhs, mxArray* plhs[], int, const mxArray*[]) {
  std::string c = command;
  mxArray* answer = nullptr;
  if (c == "machines") answer = machines();
  else mexErrMsgIdAndTxt("sf_debug_api:unknownCommand", "sf_debug_api: unknown command '%s'.", command);
  if (nlhs >= 0 && plhs) plhs[0] = answer;
  else mxDestroyArray(answer);
}

}  // namespace host
