// The host's functions that MEX code reaches by name through mexCallMATLAB.
// A function raises a MATLAB error by throwing host::MatlabError.
#pragma once

#include <string>

#include "mx_array.h"

namespace host {

using NamedFunction = void (*)(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);

// Null when the host has no function of that name.
NamedFunction find_named_function(const std::string& name);

// Reads argument i as text, raising a MATLAB error naming the function when it is not text.
std::string text_argument(const char* function, int nrhs, mxArray* prhs[], int i);

}  // namespace host
