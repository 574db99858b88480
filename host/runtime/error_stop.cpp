// The error stop and the MATLAB call service.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "host/arrays/host_inspect.h"
#include "host/functions/host_functions.h"
#include "host/mex/matlab_error.h"
#include "host/mex/mex_call.h"
#include "mex_services.h"
#include "sf_runtime.h"

namespace {

// Destroys the values it holds when the scope ends, on every path.
struct ValueGuard {
  std::vector<mxArray*> values;
  ~ValueGuard() {
    for (mxArray* v : values) mxDestroyArray(v);
  }
};

}  // namespace

extern "C" {

// Leaves by throwing, and callers rely on that to skip the code after a failed check. The text is
// cut at 4095 characters.
void sf_error_stop(const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  throw host::ErrorStop(text);
}

int sf_mex_call(const char* name, int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  if (host_fail_now(HOST_FAIL_NAMED_FUNCTION)) {
    // Outputs are nulled so that a caller that tests or destroys them after the failure meets no
    // stale pointer.
    for (int i = 0; i < nlhs; ++i) plhs[i] = nullptr;
    host::set_last_error(std::string("Injected failure of the MATLAB function '") + (name ? name : "") + "'.",
                         "host:injectedFailure");
    return 1;
  }
  // With the trap flag at 1, an error in the called function comes back as a nonzero result
  // instead of ending the MEX-file at once.
  mexSetTrapFlag(1);
  int failed = mexCallMATLAB(nlhs, plhs, nrhs, prhs, name);
  mexSetTrapFlag(0);
  // A message that is already there is kept; this general one fills in only when there is none.
  if (failed && host::last_error().empty()) {
    host::set_last_error(std::string("Error calling MATLAB function '") + name + "'.");
  }
  return failed;
}

mxArray* sf_mex_call_value(const char* name, int nrhs, mxArray* prhs[]) {
  mxArray* out = nullptr;
  if (sf_mex_call(name, 1, &out, nrhs, prhs)) {
    throw host::ErrorStop(host::last_error(), host::last_error_identifier());
  }
  return out;
}

// Builds the message object from the identifier and its arguments, then passes it to "error". That
// failure comes back as an ErrorStop from sf_mex_call_value, and both guards free their arrays as
// it unwinds.
void sf_identifier_error(const char* identifier, int nargs, const char** args) {
  ValueGuard in;
  in.values.push_back(mxCreateString(identifier));
  for (int i = 0; i < nargs; ++i) in.values.push_back(mxCreateString(args[i]));
  ValueGuard message;
  message.values.push_back(sf_mex_call_value("message", static_cast<int>(in.values.size()), in.values.data()));
  mxArray* m = message.values[0];
  mxDestroyArray(sf_mex_call_value("error", 1, &m));
  // "error" always raises; reaching here means the host's "error" returned.
  throw host::ErrorStop(std::string("Error calling MATLAB function 'error'."), identifier);
}

}  // extern "C"
