// The block record: the host's per-block record that every S-function
// method receives, reached only through these accessors.
#pragma once

#include <stdint.h>

#include "mx_array.h"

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
// Every port at once, for code that reaches them each step: their counts,
// each input port's signal (null for a port without direct feedthrough,
// which only the run-time's input-signal access may refuse), and each
// output port's buffer. Valid while the block lives; an input port's
// signal may lie elsewhere at each step, so a step reads it from the table.
typedef struct ssPortTable {
  int inputs;
  const void* const* input_signals;
  int outputs;
  void* const* output_signals;
} ssPortTable;
ssPortTable ssGetPortTable(SimStruct* S);

// Data work vectors.
void ssSetNumDWork(SimStruct* S, int count);
int ssGetNumDWork(SimStruct* S);
void ssSetDWorkDataType(SimStruct* S, int index, DTypeId type);
void ssSetDWorkWidth(SimStruct* S, int index, int width);
DTypeId ssGetDWorkDataType(SimStruct* S, int index);
int ssGetDWorkWidth(SimStruct* S, int index);
void* ssGetDWork(SimStruct* S, int index);
// Every work vector at once, for code that binds many of them each step:
// their count, each one's data, and each one's element type and width as
// registered. Valid until the block's work vectors are registered again.
typedef struct ssDWorkShape {
  DTypeId type;
  int width;
} ssDWorkShape;
typedef struct ssDWorkTable {
  int count;
  void* const* data;
  const ssDWorkShape* shapes;
  uint64_t registration;  // changes whenever the work vectors are registered or allocated; never 0
} ssDWorkTable;
ssDWorkTable ssGetDWorkTable(SimStruct* S);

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
// says whether the host applied it. What a setting does inside the host is
// the host's; the charts only make these calls.
typedef enum {
  SS_SETTING_BLOCK_HANDLE = 21,            // offered: the block's handle may be asked for
  SS_SETTING_INLINABLE = 31,               // the chart's "chart_inlinable" answer
  SS_SETTING_TUNABLE_PARAMETER = 33,       // a run-time parameter (by index) is tunable
  SS_SETTING_CODE_GENERATION_A = 92,       // the first of two set to 1 for code generation
  SS_SETTING_CODE_GENERATION_B = 93,       // the second
  SS_SETTING_GATEWAY_INLINED_ONCE = 98,    // the "gatewayCannotBeInlinedMultipleTimes" answer
  SS_SETTING_WORK_WIDTHS_SET = 197         // the address of a boolean true, after set work widths
} ssHostSetting;
bool ssOffersHostSetting(SimStruct* S, ssHostSetting code);
int ssCallHostSetting(SimStruct* S, ssHostSetting code, int value, void* arg);

// The code-generation description of the block.
void ssWriteRTWNameValuePair(SimStruct* S, int valueType, const char* name, const char* value);
enum { SSWRITE_VALUE_STR = 0, SSWRITE_VALUE_QSTR = 1, SSWRITE_VALUE_NUM = 2 };

// The block methods, by the flag with which a block-road call names them.
typedef enum {
  SS_METHOD_INITIALIZE_SAMPLE_TIMES = 101,
  SS_METHOD_INITIALIZE_CONDITIONS = 102,
  SS_METHOD_GET_TIME_OF_NEXT_VAR_HIT = 103,
  SS_METHOD_OUTPUTS = 104,
  SS_METHOD_DERIVATIVES = 106,
  SS_METHOD_TERMINATE = 107,
  SS_METHOD_ZERO_CROSSINGS = 108,
  SS_METHOD_SET_WORK_WIDTHS = 111,
  SS_METHOD_CHECK_PARAMETERS = 112,
  SS_METHOD_SET_INPUT_PORT_DATA_TYPE = 113,
  SS_METHOD_SET_OUTPUT_PORT_DATA_TYPE = 114,
  SS_METHOD_SET_INPUT_PORT_WIDTH = 115,
  SS_METHOD_SET_OUTPUT_PORT_WIDTH = 116,
  SS_METHOD_START = 117,
  SS_METHOD_PROCESS_PARAMETERS = 118,
  SS_METHOD_RTW = 119,
  SS_METHOD_SET_INPUT_PORT_COMPLEX_SIGNAL = 120,
  SS_METHOD_SET_OUTPUT_PORT_COMPLEX_SIGNAL = 121,
  SS_METHOD_SET_INPUT_PORT_SAMPLE_TIME = 122,
  SS_METHOD_SET_OUTPUT_PORT_SAMPLE_TIME = 123,
  SS_METHOD_SET_INPUT_PORT_DIMENSION_INFO = 126,
  SS_METHOD_SET_OUTPUT_PORT_DIMENSION_INFO = 127,
  SS_METHOD_SET_INPUT_PORT_FRAME_DATA = 128,
  SS_METHOD_SET_DEFAULT_PORT_DIMENSION_INFO = 131,
  SS_METHOD_SET_DEFAULT_PORT_DATA_TYPES = 132,
  SS_METHOD_SET_DEFAULT_PORT_COMPLEX_SIGNALS = 133,
  SS_METHOD_EXT_MODE_EXEC = 134,
  SS_METHOD_ENABLE = 139,
  SS_METHOD_DISABLE = 140,
  SS_METHOD_INITIALIZE_PROPAGATION_PASS = 142,
  SS_METHOD_GET_SIM_STATE = 144,
  SS_METHOD_SET_SIM_STATE = 145,
  SS_METHOD_FIRST_SLOT = 100,  // method slots are kept for flags 100 to 145
  SS_METHOD_LAST_SLOT = 145
} ssMethodFlag;

// Method slots, indexed by the flag that reaches them.
void ssSetMethod(SimStruct* S, int flag, ssMethod method);
ssMethod ssGetMethod(SimStruct* S, int flag);

#ifdef __cplusplus
}
#endif
