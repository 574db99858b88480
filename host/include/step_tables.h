// What a block's output step reaches: the simulation time, every port and
// every work vector. The tables are the block record's own, kept current by
// the host, which hands them to the gateway with each output step; any
// other method finds them in one call with one check of the block record.
// Nothing is copied, and they are valid for the method they are given to.
#pragma once

#include "simstruct.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ssStepTables {
  double time;          // as ssGetT gives it
  ssPortTable ports;    // as ssGetPortTable gives them
  ssDWorkTable dwork;   // as ssGetDWorkTable gives them
} ssStepTables;
const ssStepTables* ssGetStepTables(SimStruct* S);

#ifdef __cplusplus
}
#endif
