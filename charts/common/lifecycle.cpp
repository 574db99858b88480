// Set work widths, start, process parameters and the callbacks of the chart
// info record, read from the chart's definition and its table entry.
#include "charts/common/lifecycle.h"

#include <cstddef>
#include <new>

#include "charts/common/chart_registration.h"
#include "charts/common/snapshot.h"
#include "charts/common/work_vectors.h"
#include "truncate.h"
#include "sf_runtime.h"

namespace chart {
namespace {

// set_work_widths ORs kFlagChart into the block's flags, while kFlagNoInline is set or cleared
// from the optimisation info; both are changed in place, so the other bits survive.
constexpr uint32_t kFlagNoInline = 1u << 14;
constexpr uint32_t kFlagChart = 1u << 10;
constexpr uint32_t kOptionChart = 1u << 29;

// The derived constants start at the first multiple of max_align_t after the instance.
constexpr size_t kDerivedOffset = (sizeof(ChartInstance) + alignof(std::max_align_t) - 1) /
                                  alignof(std::max_align_t) * alignof(std::max_align_t);

// The modes in which the work vectors follow code generation's information instead of the chart's
// own list. set_work_widths and on_terminate use the same test, so what the one registers the
// other frees.
bool generated_or_external(SimStruct* S) { return sf_is_generating_code(S) || sf_is_external_mode(S); }

// Reads the chart's entries from the machine's optimisation info, found by chart number and
// specialization key, and passes them to the host as settings, port options and flags.
void declare_code_generation(const ChartSpec& chart_spec, SimStruct* S) {
  const ChartDefinition& def = *chart_spec.def;
  const char* key = def.specialization_key;
  int chart = def.chart_file_number;
  mxArray* info = chart_spec.machine->load_optimization_info();
  int inlinable = host::truncate_to_int32(sf_optim_info_number(S, info, chart, key, "chart_inlinable"));
  ssCallHostSetting(S, SS_SETTING_INLINABLE, inlinable, nullptr);
  // Only the lowest bit counts: 3 gives 1, 2 gives 0.
  ssSetRTWCG(S, host::truncate_to_int32(sf_optim_info_number(S, info, chart, key, "RTWCG")) & 1);
  ssCallHostSetting(S, SS_SETTING_CODE_GENERATION_A, 1, nullptr);
  ssCallHostSetting(S, SS_SETTING_CODE_GENERATION_B, 1, nullptr);
  if (ssOffersHostSetting(S, SS_SETTING_GATEWAY_INLINED_ONCE)) {
    double v = sf_optim_info_number(S, info, chart, key, "gatewayCannotBeInlinedMultipleTimes");
    ssCallHostSetting(S, SS_SETTING_GATEWAY_INLINED_ONCE, host::truncate_to_int32(v), nullptr);
  }
  if (inlinable) {
    for (const PortData& in : def.inputs) ssSetInputPortOptimOpts(S, in.port, 1);
    sf_mark_expressionable_inputs(S, info, chart, key, def.reusable_inputs);
    sf_mark_reusable_outputs(S, info, chart, key, def.reusable_outputs);
  }
  sf_register_codegen_dwork_info(S, info, chart, key);
  uint32_t flags = ssGetFlags(S);
  ssSetFlags(S, inlinable ? flags & ~kFlagNoInline : flags | kFlagNoInline);
}

// Needs chart_spec set already, since the snapshot description, work widths and start callbacks
// are copied from it. The instance pointer stored here is what leads from the info record back to
// the instance.
void fill_info(ChartInstance* c) {
  SFc_chart_info& info = c->info;
  info.isEmlChart = 1;
  info.instance = c;
  info.initialized = 0;
  info.gateway = gateway;
  info.onExtModeExec = on_ext_mode_exec;
  info.onInitialize = on_initialize;
  info.onTerminate = on_terminate;
  info.onEnable = on_enable;
  info.onDisable = on_disable;
  info.onGetSimState = get_sim_state;
  info.simStateInfo = c->chart_spec->sim_state_info;
  info.onSetSimState = set_sim_state;
  info.onWriteRtw = on_write_rtw;
  info.onSetWorkWidths = c->chart_spec->set_work_widths;
  info.onStart = c->chart_spec->start;
}

}  // namespace

// One of the two registrations runs, never both.
void set_work_widths(const ChartSpec& chart_spec, SimStruct* S) {
  if (generated_or_external(S)) declare_code_generation(chart_spec, S);
  else register_work_vectors(*chart_spec.def, S);
  ssSetOptions(S, ssGetOptions(S) | kOptionChart);
  for (int i = 0; i < 4; ++i) ssSetChecksumVal(S, i, chart_spec.def->host_checksum[i]);
  ssSetmdlDerivatives(S, nullptr);
  ssSetFlags(S, ssGetFlags(S) | kFlagChart);
  if (ssOffersHostSetting(S, SS_SETTING_WORK_WIDTHS_SET)) {
    bool yes = true;
    ssCallHostSetting(S, SS_SETTING_WORK_WIDTHS_SET, 0, &yes);
  }
}

// Sets up the instance and hangs it on the block. Instance and derived constants share one zeroed
// allocation, so the single mxFree in on_terminate releases both.
void start(const ChartSpec& chart_spec, SimStruct* S) {
  const DerivedConstants* derived = chart_spec.derived;
  // The offset rounds the instance size up to the alignment: with 200 bytes and an alignment of
  // 16, (200 + 15) / 16 * 16 puts the constants at byte 208.
  void* memory = mxCalloc(1, derived ? kDerivedOffset + derived->bytes : sizeof(ChartInstance));
  if (!memory) sf_error_stop("Could not allocate memory for chart instance.");
  // Built in place in the host's memory, so on_terminate has to call the destructor by hand before
  // freeing.
  auto* c = new (memory) ChartInstance{};
  c->chart_spec = &chart_spec;
  c->inputs = chart_spec.def->inputs;
  c->body = chart_spec.body;
  c->machine_number = chart_spec.machine->machine_number;
  fill_info(c);
  c->simStruct = S;
  // The user data points at the info member, not at the start of the instance.
  ssSetUserData(S, &c->info);
  if (derived) {
    void* record = static_cast<char*>(memory) + kDerivedOffset;
    // Computed once here, before the first step, because binding the work vectors copies this
    // pointer into the step record.
    derived->compute(record);
    c->derived = record;
  }
  register_with_debugger(c, true);
}

void process_parameters(const ChartSpec&, SimStruct* S) {
  for (int i = 0; i < ssGetNumRunTimeParams(S); ++i) {
    // Only parameters whose flags have the bit of value 2 are passed on, each by its index.
    if (ssGetRunTimeParamFlags(S, i) & 2u) ssCallHostSetting(S, SS_SETTING_TUNABLE_PARAMETER, i, nullptr);
  }
  // None of the charts has parameters, so there is nothing to initialise
  // once the machines have started.
}

void on_initialize(void* instance) {
  auto* c = static_cast<ChartInstance*>(instance);
  SimStruct* S = c->simStruct;
  check_persistent_variables(*c->chart_spec, S);
  register_with_debugger(c, false);
  // This is a copy of the step record, but its pointers lead to the block's own work vectors, so
  // the writes below reach the block.
  Step s = step_of(c);  // a block without the chart's work vectors stops here
  *s.event = -1;
  current_time() = ssGetT(S);
  *s.work<uint8_t>(kActivity) = 0;
  // Clearing the flag alone makes a variable empty; its old value stays in memory. The flag lies
  // in the next work vector: a value in 4 has its flag in 5.
  for (const PersistentData& p : c->chart_spec->def->persistents) *s.work<bool>(p.value_index + 1) = false;
}

// The block and the machine are copied out first, because the instance is gone by the time they
// are needed. A null instance frees and unloads nothing.
void on_terminate(void* instance) {
  auto* c = static_cast<ChartInstance*>(instance);
  const MachineServices* machine = nullptr;
  if (c) {
    SimStruct* S = c->simStruct;
    machine = c->chart_spec->machine;
    if (generated_or_external(S)) sf_free_codegen_dwork_info(S);
    c->~ChartInstance();
    mxFree(c);
    ssSetUserData(S, nullptr);
  }
  if (machine) machine->unload_optimization_info();
}

// Enable and disable get no step tables, so the time is asked of the block itself.
void on_enable(void* instance) { current_time() = ssGetT(static_cast<ChartInstance*>(instance)->simStruct); }
void on_disable(void* instance) { current_time() = ssGetT(static_cast<ChartInstance*>(instance)->simStruct); }

// The charts keep no debugger state of their own, so there is nothing to update.
void on_ext_mode_exec(void*) {}

void on_write_rtw(SimStruct* S) {
  if (sf_is_generating_code(S)) ssWriteRTWNameValuePair(S, SSWRITE_VALUE_STR, "StateflowChartType", "Embedded MATLAB");
}

}  // namespace chart
