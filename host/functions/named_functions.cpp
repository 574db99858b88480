/*
 * Finds a host function by exact, case-sensitive name in a fixed table, giving null when no entry
 * matches, and reads char arguments as UTF-8 for those functions, raising a MATLAB error for a
 * missing, null or non-char one.
 */
#include "host/functions/named_functions.h"

#include "host/arrays/text_encoding.h"
#include "host/functions/host_functions.h"
#include "host/mex/matlab_error.h"

namespace host {

namespace {

struct Entry {
  const char* name;
  NamedFunction function;
};

const Entry kFunctions[] = {
    {"sfprivate", fn_sfprivate}, {"sf", fn_sf},           {"message", fn_message},
    {"error", fn_error},         {"drawnow", fn_drawnow}, {"lasterr", fn_lasterr},
    {"errordlg", fn_errordlg},
};

}  // namespace

NamedFunction find_named_function(const std::string& name) {
  for (const Entry& e : kFunctions) {
    if (name == e.name) return e.function;
  }
  return nullptr;
}

std::string text_argument(const char* function, int nrhs, mxArray* prhs[], int i) {
  // The index is tested first so that prhs is not read past nrhs. The message counts from 1.
  if (i >= nrhs || !prhs[i] || !mxIsChar(prhs[i]))
    throw MatlabError(std::string(function) + ": argument " + std::to_string(i + 1) + " must be a text.",
                      "host:badArgument");
  return utf8_text_of(prhs[i]);
}

}  // namespace host
