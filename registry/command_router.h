#pragma once

#include "mx_array.h"

// Offers a command-road call to each handler in turn; 1 when one answered.
int command_router(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
