// MEX services: errors, the counted lock, persistent arrays and calls of
// named host functions.
#pragma once

#include "mx_array.h"

#ifdef __cplusplus
extern "C" {
#endif

// Never returns: the MEX call ends with the text as a MATLAB error.
[[noreturn]] void mexErrMsgTxt(const char* text);
[[noreturn]] void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

void mexLock(void);
void mexUnlock(void);
bool mexIsLocked(void);

// A persistent array outlives the MEX call until it is destroyed.
void mexMakeArrayPersistent(mxArray* a);

// Calls a named host function. With the trap flag set, a failing call
// returns non-zero and leaves its error pending ("lasterr"); without it the
// error ends the MEX call.
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);
void mexSetTrapFlag(int flag);

void mexPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif
