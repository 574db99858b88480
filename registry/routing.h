#pragma once

#include "mx_array.h"
#include "sfun_methods.h"
#include "simstruct.h"

int machine_method_dispatcher(SimStruct* S, const char* machine, int chartFileNumber, const char* specialization,
                              int method, void* data);
int Brimlow_method_dispatcher(SimStruct* S, int chartFileNumber, const char* specialization, int method, void* data);
int Marrowfield_method_dispatcher(SimStruct* S, int chartFileNumber, const char* specialization, int method,
                                  void* data);
// The machines' routing and global start and end, which the S-function
// layer stores with its methods at set work widths.
extern const sf_machine_hooks kMachineHooks;
