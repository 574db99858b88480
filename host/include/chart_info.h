// The chart info record: the table of callbacks through which the host's
// run-time drives one chart instance. The block's user data points at it.
#pragma once

#include <stdint.h>

#include "mx_array.h"
#include "simstruct.h"
#include "step_tables.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*sf_instance_callback)(void* instance);
// An output step, handed the tables of the block the host runs it for.
typedef void (*sf_step_callback)(void* instance, const ssStepTables* tables);
typedef void (*sf_block_callback)(SimStruct* S);
typedef mxArray* (*sf_get_sim_state_callback)(SimStruct* S);
typedef void (*sf_set_sim_state_callback)(SimStruct* S, const mxArray* state);
typedef mxArray* (*sf_sim_state_info_function)(void);

typedef struct SFc_chart_info {
  uint32_t isEmlChart;                 // an inherited-sample-time block runs gateway on every call
  void* instance;                      // passed to every instance callback
  unsigned char runtimeBlock[64];      // the run-time's own; the chart only zero-fills it
  uint32_t initialized;                // set by the run-time after onInitialize
  sf_step_callback gateway;            // one output step
  sf_instance_callback onExtModeExec;
  sf_instance_callback beforeMajorStep;     // continuous-time path only
  sf_instance_callback beforeRepeatedStep;  // continuous-time path only
  sf_instance_callback afterMajorStep;      // continuous-time path only
  sf_instance_callback onInitialize;
  sf_instance_callback onTerminate;
  sf_instance_callback onEnable;
  sf_instance_callback onDisable;
  sf_get_sim_state_callback onGetSimState;
  sf_sim_state_info_function simStateInfo;
  sf_set_sim_state_callback onSetSimState;
  sf_instance_callback onZeroCrossings;
  sf_instance_callback onOutputs;
  sf_instance_callback onDerivatives;
  sf_block_callback onWriteRtw;
  sf_block_callback onSetWorkWidths;
  sf_block_callback onStart;
} SFc_chart_info;

#ifdef __cplusplus
}
#endif
