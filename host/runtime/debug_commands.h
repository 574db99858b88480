// The commands behind "sf_debug_api": what a user asks of the debugger and
// the coverage recorder.
#pragma once

#include "mx_array.h"

namespace host {

// Answers one command in plhs[0]; an unknown command is a MATLAB error.
void run_debug_command(const char* command, int nlhs, mxArray* plhs[], int nargs, const mxArray* args[]);

}  // namespace host
