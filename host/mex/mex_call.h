// How a host calls a MEX entry: errors that end the call come back as a
// result, never as an exception, and the per-call state is reset.
#pragma once

#include <string>

#include "host/mex/matlab_error.h"
#include "mx_array.h"

namespace host {

using MexFunction = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// The text of the last error that a trapped call left pending.
const std::string& last_error();
const std::string& last_error_identifier();

// A call's result. A failed call's texts are kept as the last error, so a
// call that succeeds builds no string; read them before the next call.
struct MexOutcome {
  bool ok = true;
  const std::string& error() const { return last_error(); }            // the MATLAB error text when !ok
  const std::string& identifier() const { return last_error_identifier(); }  // its identifier, when it has one
};

void set_last_error(const std::string& text, const std::string& identifier = {});

// mexSetTrapFlag's flag for the call running now: set, a failed MATLAB call
// comes back as a status; clear, it ends the MEX call.
extern int mex_trap_flag;

// A call of the entry with the trap flag clear before and after it. Inline,
// so a block method costs the caller no call of its own; a MATLAB error
// becomes the outcome.
inline MexOutcome call_mex_function(MexFunction entry, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  MexOutcome outcome;
  mex_trap_flag = 0;
  try {
    entry(nlhs, plhs, nrhs, prhs);
  } catch (const MatlabError& e) {
    outcome.ok = false;
    set_last_error(e.text, e.identifier);
  }
  mex_trap_flag = 0;
  return outcome;
}

}  // namespace host
