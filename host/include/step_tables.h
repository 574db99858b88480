// What a block's output step reaches, found in one call with one check of
// the block record: the simulation time, every port and every work vector.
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
ssStepTables ssGetStepTables(SimStruct* S);

#ifdef __cplusplus
}
#endif
