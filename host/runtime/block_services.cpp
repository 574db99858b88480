// The run-time's services that concern one block: whether it is generated
// to code or runs in external mode, its handle, its input signals.
#include <string>

#include "host/block/block_record.h"
#include "mex_services.h"
#include "sf_runtime.h"

extern "C" {

bool sf_is_generating_code(SimStruct* S) { return S && S->settings.code_generation; }
bool sf_is_external_mode(SimStruct* S) { return S && S->settings.external_mode; }

double sf_block_handle(SimStruct* S) { return ssOffersHostSetting(S, SS_SETTING_BLOCK_HANDLE) ? ssGetBlockHandle(S) : 0.0; }

const void* sf_get_input_port_signal(SimStruct* S, int port) {
  const char* problem = nullptr;
  if (port < 0 || port >= ssGetNumInputPorts(S)) problem = "does not exist";
  else if (!S->inputs[static_cast<size_t>(port)].direct_feedthrough) problem = "is not direct feedthrough";
  if (!problem) return host::input_signal(S, port);

  // The platform opens a dialog and hands back nothing; handing back
  // nothing would be read at once, so the step stops here instead.
  std::string text = "Input port " + std::to_string(port) + " of block '" + ssGetPath(S) + "' " + problem + ".";
  mxArray* args[] = {mxCreateString(text.c_str()), mxCreateString("Fatal Error")};
  sf_mex_call("errordlg", 0, nullptr, 2, args);
  mxDestroyArray(args[0]);
  mxDestroyArray(args[1]);
  sf_error_stop("%s", text.c_str());
}

}  // extern "C"
