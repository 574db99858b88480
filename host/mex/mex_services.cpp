/*
 * Gives the MEX calls a host-side implementation in which a MATLAB error is a thrown MatlabError.
 * mexCallMATLAB looks a function up by name and runs it; a failure is stored through
 * set_last_error and then either returned as status 1 or thrown on, depending on mex_trap_flag. An
 * error thrown on travels up to call_mex_function, which stores the texts again and clears the
 * flag. The lock count and the last error are shared by the whole process.
 */
#include "mex_services.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "host/arrays/host_inspect.h"
#include "host/functions/named_functions.h"
#include "host/mex/matlab_error.h"
#include "host/mex/mex_call.h"
#include "host/runtime/service_trace.h"

void host_array_make_persistent(mxArray* a);

namespace host {

namespace {
// "mexCallMATLAB(sfprivate, 'get_machine_and_chart_file_number')": the name and a first argument that is a text.
void trace_named_call(const std::string& name, int nrhs, mxArray* prhs[]) {
  char first[128] = "";
  if (nrhs > 0 && prhs && prhs[0] && mxIsChar(prhs[0])) mxGetString_730(prhs[0], first, sizeof first);
  // Cuts an argument longer than 127 characters, so the trace gets a terminated string.
  first[sizeof first - 1] = '\0';
  if (first[0]) trace_service("mexCallMATLAB(%s, '%s')", name.c_str(), first);
  else trace_service("mexCallMATLAB(%s)", name.c_str());
}
}  // namespace

MatlabError::MatlabError(std::string text_, std::string identifier_)
    : text(std::move(text_)), identifier(std::move(identifier_)) {}
MatlabError::~MatlabError() = default;
ErrorStop::~ErrorStop() = default;

namespace {
int lock_count = 0;
std::string last_error_text, last_error_id;
}  // namespace

int mex_trap_flag = 0;

const std::string& last_error() { return last_error_text; }
const std::string& last_error_identifier() { return last_error_id; }
void set_last_error(const std::string& text, const std::string& identifier) {
  last_error_text = text;
  last_error_id = identifier;
}

}  // namespace host

extern "C" {

void mexErrMsgTxt(const char* text) { throw host::MatlabError(text ? text : ""); }

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  throw host::MatlabError(text, identifier ? identifier : "");
}

void mexLock(void) { ++host::lock_count; }
void mexUnlock(void) {
  // The count stops at zero, so an extra unlock does not cancel a later lock; two locks need two
  // unlocks.
  if (host::lock_count > 0) --host::lock_count;
}
bool mexIsLocked(void) { return host::lock_count > 0; }

void mexMakeArrayPersistent(mxArray* a) { host_array_make_persistent(a); }

void mexSetTrapFlag(int flag) { host::mex_trap_flag = flag; }

int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  std::string fname = name ? name : "";
  if (host::tracing_services()) host::trace_named_call(fname, nrhs, prhs);
  // The outputs start as null so that the cleanup in the handler can tell filled slots from slots
  // the function did not reach.
  for (int i = 0; i < nlhs; ++i) plhs[i] = nullptr;
  try {
    if (host_fail_now(HOST_FAIL_MATLAB_CALL))
      throw host::MatlabError("Injected failure of MATLAB function '" + fname + "'.", "host:injectedFailure");
    host::NamedFunction f = host::find_named_function(fname);
    if (!f) throw host::MatlabError("Undefined function '" + fname + "'.", "MATLAB:UndefinedFunction");
    f(nlhs, plhs, nrhs, prhs);
    return 0;
  } catch (const host::MatlabError& e) {
    for (int i = 0; i < nlhs; ++i) {
      mxDestroyArray(plhs[i]);
      plhs[i] = nullptr;
    }
    host::set_last_error(e.text, e.identifier);
    // The bare throw keeps the exception's own type, so an ErrorStop is still an ErrorStop for a
    // guarded method further up.
    if (!host::mex_trap_flag) throw;
    return 1;
  }
}

void mexPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

}  // extern "C"
