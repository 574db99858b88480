// The block record: the host's per-block record that every S-function
// method receives, reached only through these accessors.
#pragma once

#include <stdint.h>

#include "host/arrays/mx_array.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SimStruct_tag SimStruct;

// Element types of ports and work vectors.
typedef enum {
  SS_DOUBLE = 0, SS_SINGLE = 1, SS_INT8 = 2, SS_UINT8 = 3, SS_INT16 = 4,
  SS_UINT16 = 5, SS_INT32 = 6, SS_UINT32 = 7, SS_BOOLEAN = 8, SS_TYPE_COUNT = 9
} DTypeId;
int ssDataTypeSize(DTypeId type);

// Identity and time.
const char* ssGetPath(SimStruct* S);
double ssGetBlockHandle(SimStruct* S);
double ssGetT(SimStruct* S);

// Ports. Output buffers are written straight; input signals go through the
// run-time's input-signal access, which checks the port.
int ssGetNumInputPorts(SimStruct* S);
int ssGetNumOutputPorts(SimStruct* S);
int ssGetInputPortWidth(SimStruct* S, int port);
DTypeId ssGetInputPortDataType(SimStruct* S, int port);
int ssGetOutputPortWidth(SimStruct* S, int port);
DTypeId ssGetOutputPortDataType(SimStruct* S, int port);
void* ssGetOutputPortSignal(SimStruct* S, int port);
void ssSetInputPortOptimOpts(SimStruct* S, int port, int opts);

// Data work vectors.
void ssSetNumDWork(SimStruct* S, int count);
int ssGetNumDWork(SimStruct* S);
void ssSetDWorkDataType(SimStruct* S, int index, DTypeId type);
void ssSetDWorkWidth(SimStruct* S, int index, int width);
DTypeId ssGetDWorkDataType(SimStruct* S, int index);
int ssGetDWorkWidth(SimStruct* S, int index);
void* ssGetDWork(SimStruct* S, int index);
// The data of every work vector at once, for code that reads many of them
// each step; the count of work vectors goes to *count. Valid until the
// block's work vectors are registered again.
void* const* ssGetDWorkTable(SimStruct* S, int* count);

// User data (the chart info record) and error status.
void* ssGetUserData(SimStruct* S);
void ssSetUserData(SimStruct* S, void* data);
void ssSetErrorStatus(SimStruct* S, const char* text);
const char* ssGetErrorStatus(SimStruct* S);

// Flag and option words, checksums, the RTWCG flag, the derivatives method.
uint32_t ssGetFlags(SimStruct* S);
void ssSetFlags(SimStruct* S, uint32_t flags);
uint32_t ssGetOptions(SimStruct* S);
void ssSetOptions(SimStruct* S, uint32_t options);
void ssSetChecksumVal(SimStruct* S, int index, uint32_t value);
uint32_t ssGetChecksumVal(SimStruct* S, int index);
void ssSetRTWCG(SimStruct* S, int flag);
typedef void (*ssMethod)(SimStruct* S);
void ssSetmdlDerivatives(SimStruct* S, ssMethod method);

// Run-time parameters: their count and their host flags (bit 1: tunable).
int ssGetNumRunTimeParams(SimStruct* S);
uint32_t ssGetRunTimeParamFlags(SimStruct* S, int index);

// The 4-bit sim-state setting (3: the block saves and restores its state)
// and the model's root flags (0x8000: the model is being compiled only).
int ssGetSimStateSetting(SimStruct* S);
uint32_t ssGetRootModelFlags(SimStruct* S);

// Host settings. A setting the host does not offer is ignored; the answer
// says whether the host applied it.
bool ssOffersHostSetting(SimStruct* S, int code);
int ssCallHostSetting(SimStruct* S, int code, int value, void* arg);

// The code-generation description of the block.
void ssWriteRTWNameValuePair(SimStruct* S, int valueType, const char* name, const char* value);
enum { SSWRITE_VALUE_STR = 0, SSWRITE_VALUE_QSTR = 1, SSWRITE_VALUE_NUM = 2 };

// Method slots, indexed by the flag that reaches them (101 to 145).
void ssSetMethod(SimStruct* S, int flag, ssMethod method);
ssMethod ssGetMethod(SimStruct* S, int flag);

#ifdef __cplusplus
}
#endif
