#pragma once

#include "mx_array.h"
#include "simstruct.h"

int machine_method_dispatcher(SimStruct* S, const char* machine, int chartFileNumber, const char* specialization,
                              int method, void* data);
int Brimlow_method_dispatcher(SimStruct* S, int chartFileNumber, const char* specialization, int method, void* data);
int Marrowfield_method_dispatcher(SimStruct* S, int chartFileNumber, const char* specialization, int method,
                                  void* data);
// Stores the S-function layer's methods in the block record when the call
// is set work widths; any other flag leaves the record as it is.
void install_block_methods(SimStruct* S, int flag);
