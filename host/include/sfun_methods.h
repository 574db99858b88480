// The S-function method layer: the flag table of the block road, the
// methods it stores in a block record, and the routing of the three chart
// methods (set work widths, start, process parameters) into the module.
#pragma once

#include "mx_array.h"
#include "simstruct.h"

#ifdef __cplusplus
extern "C" {
#endif

// What the module gives the layer: its machine routing and the machines'
// global start and end.
typedef struct sf_machine_hooks {
  int (*method_dispatcher)(SimStruct* S, const char* machine, int chartFileNumber,
                           const char* specialization, int method, void* data);
  void (*machines_initialize)(SimStruct* S);
  void (*machines_terminate)(void);
} sf_machine_hooks;

// Stores the layer's methods for flags 101, 102, 104, 106, 107, 108, 111,
// 117, 118, 119, 134, 139 and 140 in the block record.
void sf_install_block_methods(SimStruct* S, const sf_machine_hooks* hooks);

// A whole block-road call: its flag (prhs[3], truncated toward zero) and
// its block record (plhs[0]) read and checked, the layer's methods installed
// with the hooks when the flag is set work widths, and the flag's method
// run. Errors that end the MEX call leave as MATLAB errors; guarded methods
// leave theirs in the error status. It takes the entry's own arguments
// (nlhs, which is below zero, unused) so that the entry hands them on in
// the registers they came in.
void sf_run_block_call(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], const sf_machine_hooks* hooks);

#ifdef __cplusplus
}
#endif
