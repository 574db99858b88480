// The S-function method layer. A block-road call arrives with its flag; the
// flag picks the method stored in the block record, or a fixed message for
// the flags this layer never installs. Methods marked guarded catch an
// error stop and leave its text in the block's error status.
#include "sfun_methods.h"

#include <emmintrin.h>

#include <array>
#include <cstring>
#include <string>

#include "owned_array.h"
#include "host/arrays/array_record.h"
#include "host/block/block_record.h"
#include "host/block/method_names.h"
#include "truncate.h"
#include "host/mex/matlab_error.h"
#include "host/mex/mex_call.h"
#include "mex_services.h"
#include "chart_info.h"
#include "sf_runtime.h"

namespace {

const sf_machine_hooks* hooks_of(SimStruct* S) { return static_cast<const sf_machine_hooks*>(S->machine_hooks); }
SFc_chart_info* info_of(SimStruct* S) { return static_cast<SFc_chart_info*>(S->user_data); }

void guarded(SimStruct* S, void (*method)(SimStruct*)) {
  try {
    method(S);
  } catch (const host::ErrorStop& stop) {
    ssSetErrorStatus(S, stop.text.c_str());
  }
}

// The block's path after its first "/", the last 900 characters of it when
// it is longer.
void stop_not_present(SimStruct* S) {
  const char* path = ssGetPath(S);
  const char* slash = std::strchr(path, '/');
  const char* name = slash ? slash + 1 : "";
  size_t n = std::strlen(name);
  if (n >= 900) {
    sf_error_stop("The chart name ...%s is not present in the compiled state machine. Cannot continue simulation.",
                  name + (n - 900));
  }
  sf_error_stop("The chart name %s is not present in the compiled state machine. Cannot continue simulation.", name);
}

// Routes set work widths (111), start (117) or process parameters (118) by
// machine name and chart file number into the module.
void route_chart_method(SimStruct* S, int method) {
  host::OwnedArray specialization;
  {
    host::OwnedArray request(mxCreateString("get_sfun_block_specialization"));
    host::OwnedArray handle(mxCreateDoubleScalar(ssGetBlockHandle(S))), for_widths(mxCreateDoubleScalar(method == SS_METHOD_SET_WORK_WIDTHS));
    mxArray* args[] = {request.get(), handle.get(), for_widths.get()};
    mexCallMATLAB(1, specialization.slot(), 3, args, "sfprivate");
  }
  char specialization_text[1024] = "";
  if (specialization.get()) mxGetString_730(specialization.get(), specialization_text, sizeof specialization_text);
  specialization_text[sizeof specialization_text - 1] = '\0';

  host::OwnedArray machine, chart;
  {
    host::OwnedArray request(mxCreateString("get_machine_and_chart_file_number"));
    host::OwnedArray handle(mxCreateDoubleScalar(ssGetBlockHandle(S)));
    mxArray* args[] = {request.get(), handle.get()};
    mxArray* answers[2] = {nullptr, nullptr};
    mexCallMATLAB(2, answers, 2, args, "sfprivate");
    machine.reset(answers[0]);
    chart.reset(answers[1]);
  }
  char machine_name[1000] = "";
  if (machine.get()) mxGetString_730(machine.get(), machine_name, sizeof machine_name);
  machine_name[sizeof machine_name - 1] = '\0';
  int chart_file_number = chart.get() ? host::truncate_to_int32(mxGetScalar(chart.get())) : 0;

  int handled = hooks_of(S)->method_dispatcher(S, machine_name, chart_file_number, specialization_text, method, nullptr);
  specialization.reset();
  if (!handled) stop_not_present(S);
}

void mdl_initialize_sample_times(SimStruct* S) {
  ssSetErrorStatus(S, "mdlInitializeSampleTimes in sfc_sf should never be called directly");
}

void mdl_initialize_conditions(SimStruct* S) {
  SFc_chart_info* info = info_of(S);
  if (!info || !info->onInitialize) return;
  info->onInitialize(info->instance);
  info->initialized = 1;
}

// Inherited (the chart sets isEmlChart) and discrete sample times run the
// gateway on every output call here, since this host takes major steps
// only. The gateway is handed the block's step tables, which it would
// otherwise ask the host for with the record this call has checked already.
void mdl_outputs(SimStruct* S) {
  SFc_chart_info* info = info_of(S);
  if (!info || !info->gateway) return;
  info->gateway(info->instance, &S->tables);
}

// A continuous block runs its step slots around the gateway when it has any.
void mdl_continuous_outputs(SimStruct* S) {
  SFc_chart_info* info = info_of(S);
  if (!info || !info->gateway) return;
  if (info->beforeMajorStep) info->beforeMajorStep(info->instance);
  info->gateway(info->instance, &S->tables);
  if (info->afterMajorStep) info->afterMajorStep(info->instance);
}

void call_slot(SimStruct* S, sf_instance_callback SFc_chart_info::*slot) {
  SFc_chart_info* info = info_of(S);
  if (info && info->*slot) (info->*slot)(info->instance);
}

void mdl_derivatives(SimStruct* S) { call_slot(S, &SFc_chart_info::onDerivatives); }
void mdl_zero_crossings(SimStruct* S) { call_slot(S, &SFc_chart_info::onZeroCrossings); }
void mdl_ext_mode_exec(SimStruct* S) { call_slot(S, &SFc_chart_info::onExtModeExec); }
void mdl_enable(SimStruct* S) { call_slot(S, &SFc_chart_info::onEnable); }
void mdl_disable(SimStruct* S) { call_slot(S, &SFc_chart_info::onDisable); }

void mdl_set_work_widths(SimStruct* S) {
  route_chart_method(S, SS_METHOD_SET_WORK_WIDTHS);
  host::allocate_work_vectors(S);  // the host allocates what the block registered
}

void mdl_start(SimStruct* S) {
  ssSetUserData(S, nullptr);
  hooks_of(S)->machines_initialize(S);
  route_chart_method(S, SS_METHOD_START);
  if (!mexIsLocked()) mexLock();
}

void mdl_process_parameters(SimStruct* S) { route_chart_method(S, SS_METHOD_PROCESS_PARAMETERS); }

void mdl_terminate(SimStruct* S) {
  host::set_last_error("");
  if (SFc_chart_info* info = info_of(S); info && info->onTerminate) info->onTerminate(info->instance);
  ssSetUserData(S, nullptr);
  hooks_of(S)->machines_terminate();
  while (mexIsLocked()) mexUnlock();
}

void mdl_rtw(SimStruct* S) {
  host::set_last_error("");
  SFc_chart_info* info = info_of(S);
  if (info && info->onWriteRtw) info->onWriteRtw(S);
}

void guarded_initialize_conditions(SimStruct* S) { guarded(S, mdl_initialize_conditions); }
void guarded_outputs(SimStruct* S) { guarded(S, mdl_outputs); }
void guarded_continuous_outputs(SimStruct* S) { guarded(S, mdl_continuous_outputs); }
void guarded_derivatives(SimStruct* S) { guarded(S, mdl_derivatives); }
void guarded_zero_crossings(SimStruct* S) { guarded(S, mdl_zero_crossings); }
void guarded_start(SimStruct* S) { guarded(S, mdl_start); }
void guarded_ext_mode_exec(SimStruct* S) { guarded(S, mdl_ext_mode_exec); }
void guarded_enable(SimStruct* S) { guarded(S, mdl_enable); }
void guarded_disable(SimStruct* S) { guarded(S, mdl_disable); }

struct FlagEntry {
  int flag;
  const char* name;
  ssMethod installed;  // the method sf_install_block_methods stores, or none
};

constexpr FlagEntry kFlags[] = {
    {SS_METHOD_INITIALIZE_SAMPLE_TIMES, "mdlInitializeSampleTimes", mdl_initialize_sample_times},
    {SS_METHOD_INITIALIZE_CONDITIONS, "mdlInitializeConditions", guarded_initialize_conditions},
    {SS_METHOD_OUTPUTS, "mdlOutputs", guarded_outputs},
    {SS_METHOD_DERIVATIVES, "mdlDerivatives", guarded_derivatives},
    {SS_METHOD_TERMINATE, "mdlTerminate", mdl_terminate},
    {SS_METHOD_ZERO_CROSSINGS, "mdlZeroCrossings", guarded_zero_crossings},
    {SS_METHOD_SET_WORK_WIDTHS, "mdlSetWorkWidths", mdl_set_work_widths},
    {SS_METHOD_CHECK_PARAMETERS, "mdlCheckParameters", nullptr},
    {SS_METHOD_SET_INPUT_PORT_DATA_TYPE, "mdlSetInputPortDataType", nullptr},
    {SS_METHOD_SET_OUTPUT_PORT_DATA_TYPE, "mdlSetOutputPortDataType", nullptr},
    {SS_METHOD_SET_INPUT_PORT_WIDTH, "mdlSetInputPortWidth", nullptr},
    {SS_METHOD_SET_OUTPUT_PORT_WIDTH, "mdlSetOutputPortWidth", nullptr},
    {SS_METHOD_START, "mdlStart", guarded_start},
    {SS_METHOD_PROCESS_PARAMETERS, "mdlProcessParameters", mdl_process_parameters},
    {SS_METHOD_RTW, "mdlRTW", mdl_rtw},
    {SS_METHOD_SET_INPUT_PORT_COMPLEX_SIGNAL, "mdlSetInputPortComplexSignal", nullptr},
    {SS_METHOD_SET_OUTPUT_PORT_COMPLEX_SIGNAL, "mdlSetOutputPortComplexSignal", nullptr},
    {SS_METHOD_SET_INPUT_PORT_SAMPLE_TIME, "mdlSetInputPortSampleTime", nullptr},
    {SS_METHOD_SET_OUTPUT_PORT_SAMPLE_TIME, "mdlSetOutputPortSampleTime", nullptr},
    {SS_METHOD_SET_INPUT_PORT_DIMENSION_INFO, "mdlSetInputPortDimensionInfo", nullptr},
    {SS_METHOD_SET_OUTPUT_PORT_DIMENSION_INFO, "mdlSetOutputPortDimensionInfo", nullptr},
    {SS_METHOD_SET_INPUT_PORT_FRAME_DATA, "mdlSetInputPortFrameData", nullptr},
    {SS_METHOD_SET_DEFAULT_PORT_DIMENSION_INFO, "mdlSetDefaultPortDimensionInfo", nullptr},
    {SS_METHOD_SET_DEFAULT_PORT_DATA_TYPES, "mdlSetDefaultPortDataTypes", nullptr},
    {SS_METHOD_SET_DEFAULT_PORT_COMPLEX_SIGNALS, "mdlSetDefaultPortComplexSignals", nullptr},
    {SS_METHOD_EXT_MODE_EXEC, "mdlExtModeExec", guarded_ext_mode_exec},
    {SS_METHOD_ENABLE, "mdlEnable", guarded_enable},
    {SS_METHOD_DISABLE, "mdlDisable", guarded_disable},
    {SS_METHOD_INITIALIZE_PROPAGATION_PASS, "mdlInitializePropagationPass", nullptr},
    // Answered before the table is read; listed for their names.
    {SS_METHOD_GET_TIME_OF_NEXT_VAR_HIT, "mdlGetTimeOfNextVarHit", nullptr},
    {SS_METHOD_GET_SIM_STATE, "mdlGetSimState", nullptr},
    {SS_METHOD_SET_SIM_STATE, "mdlSetSimState", nullptr},
};

constexpr size_t kSlots = SS_METHOD_LAST_SLOT - SS_METHOD_FIRST_SLOT + 1;

constexpr std::array<const FlagEntry*, kSlots> kFlagEntries = [] {
  std::array<const FlagEntry*, kSlots> table{};
  for (const FlagEntry& e : kFlags) table[static_cast<size_t>(e.flag - SS_METHOD_FIRST_SLOT)] = &e;
  return table;
}();

const FlagEntry* flag_entry(int flag) {
  return flag >= SS_METHOD_FIRST_SLOT && flag <= SS_METHOD_LAST_SLOT ? kFlagEntries[static_cast<size_t>(flag - SS_METHOD_FIRST_SLOT)] : nullptr;
}

}  // namespace

const char* host::method_name(int flag) {
  const FlagEntry* e = flag_entry(flag);
  return e ? e->name : nullptr;
}

namespace {

void run_sim_state_method(SimStruct* S, int flag) {
  if (ssGetSimStateSetting(S) != 3) {
    ssSetErrorStatus(S, flag == SS_METHOD_GET_SIM_STATE ? "Unexpected call to mdlGetSimState" : "Unexpected call to mdlSetSimState");
    return;
  }
  SFc_chart_info* info = info_of(S);
  if (flag == SS_METHOD_GET_SIM_STATE) {
    if (!info || !info->onGetSimState) return ssSetErrorStatus(S, "Unexpected call to mdlGetSimState");
    mxArray* state = info->onGetSimState(S);
    mxDestroyArray(S->sim_state);
    S->sim_state = state;
  } else {
    if (!info || !info->onSetSimState) return ssSetErrorStatus(S, "Unexpected call to mdlSetSimState");
    info->onSetSimState(S, S->sim_state);
  }
}

// The flags answered before the flag table is read, whatever their slot holds.
constexpr bool answered_first(int flag) {
  return flag == SS_METHOD_GET_TIME_OF_NEXT_VAR_HIT || flag == SS_METHOD_GET_SIM_STATE || flag == SS_METHOD_SET_SIM_STATE;
}

// What a call does with its flag's slot; the last entry stands for every
// flag outside the slots.
enum SlotAction : uint8_t { kAnswerWithoutSlot, kRunSlot, kInstallThenRunSlot };
constexpr std::array<uint8_t, kSlots + 1> kSlotActions = [] {
  std::array<uint8_t, kSlots + 1> actions{};
  for (const FlagEntry& e : kFlags) {
    if (answered_first(e.flag)) continue;
    actions[static_cast<size_t>(e.flag - SS_METHOD_FIRST_SLOT)] =
        e.flag == SS_METHOD_SET_WORK_WIDTHS ? kInstallThenRunSlot : kRunSlot;
  }
  return actions;
}();

// The slot of a flag whose truncation toward zero lies in the slots, else
// kSlots. The processor's truncating conversion gives INT_MIN for a NaN or
// a value outside the int range, which lies below the slots like any other
// flag under the first, so one conversion and one unsigned compare decide.
inline size_t slot_of_flag(double flag) {
  int truncated = _mm_cvttsd_si32(_mm_set_sd(flag));
  size_t slot = static_cast<unsigned>(truncated) - static_cast<unsigned>(SS_METHOD_FIRST_SLOT);
  return slot < kSlots ? slot : kSlots;
}

// Every flag but one whose slot holds a method: its fixed answer.
__attribute__((noinline, cold)) void run_without_a_method(SimStruct* S, int flag) {
  if (flag == SS_METHOD_GET_TIME_OF_NEXT_VAR_HIT) {
    ssSetErrorStatus(S, "To have a variable sample time, you must define MDL_GET_TIME_OF_NEXT_VAR_HIT and add a "
                        "mdlGetTimeOfNextVarHit routine");
    return;
  }
  if (flag == SS_METHOD_GET_SIM_STATE || flag == SS_METHOD_SET_SIM_STATE) return run_sim_state_method(S, flag);
  const FlagEntry* e = flag_entry(flag);
  if (!e) {
    ssSetErrorStatus(S, "Invalid flag encountered in simulink");
    return;
  }
  std::string text = std::string("Unexpected call to ") + e->name;
  ssSetErrorStatus(S, text.c_str());
}

inline SimStruct* block_of_call(mxArray* plhs[]) {
  auto* S = plhs ? reinterpret_cast<SimStruct*>(plhs[0]) : nullptr;
  // null lies outside the pool too
  if (!host::is_block(S)) mexErrMsgTxt("A block method call needs the block record in plhs[0].");
  return S;
}

inline int flag_of_call(int nrhs, const mxArray* prhs[]) {
  double flag = 0;
  if (nrhs < 4 || !prhs || !prhs[3] || !host::array_number(prhs[3], &flag))
    mexErrMsgTxt("A block method call needs the method flag as a number in prhs[3].");
  return host::truncate_to_int32(flag);
}

// Any call, each part read and checked in turn, so that a call that is not
// the usual one meets the message of its first fault.
__attribute__((noinline)) void run_call_in_full(mxArray* plhs[], int nrhs, const mxArray* prhs[],
                                                const sf_machine_hooks* hooks) {
  int flag = flag_of_call(nrhs, prhs);
  SimStruct* S = block_of_call(plhs);
  if (flag == SS_METHOD_SET_WORK_WIDTHS) sf_install_block_methods(S, hooks);
  size_t slot = static_cast<unsigned>(flag) - static_cast<unsigned>(SS_METHOD_FIRST_SLOT);
  if (slot < kSlots && kSlotActions[slot] != kAnswerWithoutSlot) {
    if (ssMethod method = S->methods[slot]) return method(S);
  }
  run_without_a_method(S, flag);
}

// The usual call's method: a live double flag whose slot holds one, and a
// live block record; null for any other call. A flag with the bits of the
// block's last such flag has its slot, so only a new flag is converted.
inline ssMethod usual_method(mxArray* plhs[], int nrhs, const mxArray* prhs[], SimStruct** S) {
  const mxArray* value = nrhs >= 4 && prhs ? prhs[3] : nullptr;
  if (!value || !host::array_records.live(value) || value->cls != mxDOUBLE_CLASS || value->bytes.empty() || !plhs)
    return nullptr;
  uint64_t bits;
  std::memcpy(&bits, value->bytes.data(), sizeof bits);
  SimStruct* block = reinterpret_cast<SimStruct*>(plhs[0]);
  *S = block;
  if (!host::is_block(block)) return nullptr;
  if (bits == block->usual_flag_bits) [[likely]] return block->methods[block->usual_slot];
  double flag;
  std::memcpy(&flag, &bits, sizeof flag);
  size_t slot = slot_of_flag(flag);
  if (kSlotActions[slot] != kRunSlot) return nullptr;
  block->usual_flag_bits = bits;
  block->usual_slot = static_cast<uint32_t>(slot);
  return block->methods[slot];
}

}  // namespace

extern "C" {

// A block's sample time is set when it is made, so the output method
// fits it from the start: a continuous block's runs its step slots.
void sf_install_block_methods(SimStruct* S, const sf_machine_hooks* hooks) {
  S->machine_hooks = hooks;
  for (const FlagEntry& e : kFlags) {
    if (e.installed) ssSetMethod(S, e.flag, e.installed);
  }
  if (S->sample_time == 0) ssSetMethod(S, SS_METHOD_OUTPUTS, guarded_continuous_outputs);
}

// The usual call is a few compares inline and its method; any other goes
// the whole way, where each fault gets its message.
void sf_run_block_call(int, mxArray* plhs[], int nrhs, const mxArray* prhs[], const sf_machine_hooks* hooks) {
  SimStruct* S;
  if (ssMethod method = usual_method(plhs, nrhs, prhs, &S)) [[likely]] return method(S);
  run_call_in_full(plhs, nrhs, prhs, hooks);
}

}  // extern "C"
