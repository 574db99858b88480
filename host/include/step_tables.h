// What a block's output step reaches, found in one call with one check of
// the block record: the simulation time, every port and every work vector.
// The tables are the block record's own, kept current by the host, so the
// call hands out where they lie and copies nothing; they are valid for the
// method that asked for them.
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
