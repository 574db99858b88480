#include "sf_runtime.h"

extern "C" {

// The table is already in its final form here.
mxArray* emlrtNameCapturePostProcessR2012a(mxArray* table) { return table; }

// An independent copy: destroying it never touches the array referred to.
mxArray* emlrtCreateReference(const mxArray* a) { return a ? mxDuplicateArray(a) : nullptr; }

}  // extern "C"
