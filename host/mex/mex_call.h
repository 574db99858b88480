// How a host calls a MEX entry: errors that end the call come back as a
// result, never as an exception, and the per-call state is reset.
#pragma once

#include <string>

#include "mx_array.h"

namespace host {

using MexFunction = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

struct MexOutcome {
  bool ok = true;
  std::string error;       // the MATLAB error text when !ok
  std::string identifier;  // its identifier, when it has one
};

MexOutcome call_mex_function(MexFunction entry, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// The text of the last error that a trapped call left pending.
const std::string& last_error();
void set_last_error(const std::string& text, const std::string& identifier = {});
const std::string& last_error_identifier();

}  // namespace host
