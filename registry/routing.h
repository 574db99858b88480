#pragma once

#include "host/arrays/mx_array.h"
#include "host/block/simstruct.h"

int machine_method_dispatcher(SimStruct* S, const char* machine, int chartFileNumber, const char* specialization,
                              int method, void* data);
int Brimlow_method_dispatcher(SimStruct* S, int chartFileNumber, const char* specialization, int method, void* data);
int Marrowfield_method_dispatcher(SimStruct* S, int chartFileNumber, const char* specialization, int method,
                                  void* data);
int install_block_methods(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
