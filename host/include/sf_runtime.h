// The chart run-time: the services that compiled charts call. Numbers
// (machine, chart, instance) are those that debugger registration gave out;
// checks act only while the machine is registered and the run-time's checks
// are on.
#pragma once

#include <stdint.h>

#include "mx_array.h"
#include "simstruct.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sf_numbers {
  uint32_t machine, chart, instance;
} sf_numbers;

// ---- error stop and the MATLAB call service ----
[[noreturn]] void sf_error_stop(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Calls a named host function with the trap flag set: 0, or non-zero with
// MATLAB's last error (or "Error calling MATLAB function '%s'.") pending.
int sf_mex_call(const char* name, int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]);
// The second form: passes the values (borrowed) and returns the first output
// (owned by the caller); a failure stops with the pending error text.
mxArray* sf_mex_call_value(const char* name, int nrhs, mxArray* prhs[]);
// Stops with a message identifier: MATLAB "message" with the identifier and
// the arguments, then MATLAB "error" with the result.
[[noreturn]] void sf_identifier_error(const char* identifier, int nargs, const char** args);

// ---- checks; each fail function is called only for a failing value ----
bool sf_checks_active(const sf_numbers* n);
// Reports and stops with "Simulation stopped due to out of bounds error."
// when checks are active; returns otherwise. The two report numbers go
// into the report as the chart gives them.
void sf_array_bounds_fail(const sf_numbers* n, const char* name, int32_t index, int32_t first,
                          int32_t last, int reportNumber1, int reportNumber2);
// Reports "non_integer_error" with the expression text; never stops.
void sf_integer_fail(const sf_numbers* n, const char* expression, double value);
[[noreturn]] void sf_size_mismatch_fail(int32_t a, int32_t b);
[[noreturn]] void sf_loop_range_fail(double start, double step, double end);
// Whether start:step:end has an exact iteration count: every bound finite,
// a step that is not zero, and fewer than 2^31 - 1 steps. The loop's class
// code (6, double) and its count are passed but not needed for that.
static inline bool emlrtForLoopVectorIsValidR2011b(double start, double step, double end, int classCode,
                                                   int32_t count) {
  (void)classCode;
  (void)count;
  double steps = (end - start) / step;
  return step != 0 && step - step == 0 && start - start == 0 && steps - steps == 0 &&
         (steps < 0 ? -steps : steps) < 2147483647.0;
}
// Reports "divide_by_zero_error" and stops with "Simulation stopped due to
// divide by zero error.". A debugger could answer to let the step carry
// on; this host's never does, so the call does not return.
void sf_divide_by_zero_report(const sf_numbers* n);
// Closes an output step. The charts of this build have no states, and a
// chart with none is always consistent, so there is nothing to check.
static inline void sf_state_consistency_check(const sf_numbers* n) { (void)n; }


// ---- the run-time's switches, read inline by the charts' hooks ----
typedef struct sf_runtime_switches {
  void* listener;                    // the debugger attached, or none
  bool coverage;                     // the coverage recorder records
  bool checks;                       // the run-time's checks act
  // The two reasons for a poll's slow road, side by side in one aligned
  // word, so that a poll reads both in one load (sf_poll_due).
  union {
    struct {
      volatile int interrupt_requested;  // a user interrupt (Ctrl-C) waits
      int drawnow_due;                   // "drawnow" may be due; set by the host's timer thread, read atomically
    };
    uint64_t poll_due;  // not zero while either is raised; only read
  };
  long polls;  // interrupt polls made, counted inline
} sf_runtime_switches;
extern sf_runtime_switches sf_switches;

// Whether a poll is to take the slow road: a user interrupt waits or
// "drawnow" may be due. Each is written on its own (the interrupt by the
// host, drawnow_due atomically by its timer thread); the word holding both
// is read at once, atomically, so neither write is missed or torn.
static inline bool sf_poll_due(void) { return __atomic_load_n(&sf_switches.poll_due, __ATOMIC_RELAXED) != 0; }

// ---- interrupt poll ----
// Each 0.3 s of processor time runs "drawnow"; a pending user interrupt
// stops. A timer of the host raises drawnow_due when the time has come,
// so a poll is a count, one load and a test inline.
void sf_interrupt_poll_slow(SimStruct* S);
static inline void sf_interrupt_poll(SimStruct* S) {
  ++sf_switches.polls;
  if (sf_poll_due()) sf_interrupt_poll_slow(S);
}

// ---- debugger hooks: call only when sf_debugger_listening() ----
static inline bool sf_debugger_listening(void) { return sf_switches.listener != 0; }
void sf_line_hook(const sf_numbers* n, int script, int line, int32_t event, double time);
int32_t sf_chart_entry_hook(const sf_numbers* n, int kind, int tag, int object, int32_t event, double time);
double sf_data_change_report(const sf_numbers* n, int data, double value);

typedef mxArray* (*sf_symbol_getter)(void* address);
typedef void (*sf_symbol_setter)(void* address, const mxArray* value);
void sf_symbol_scope_push(int count);
void sf_symbol_scope_add(const char* name, void* address, int index, sf_symbol_getter get, sf_symbol_setter set);
void sf_symbol_scope_pop(void);

// ---- coverage: call only when sf_coverage_recording() ----
enum { SF_COV_SCRIPT = 0, SF_COV_DECISION = 1, SF_COV_FOR = 2, SF_COV_CONDITION = 4, SF_COV_MCDC = 5 };
static inline bool sf_coverage_recording(void) { return sf_switches.coverage; }
int sf_cov_hit(const sf_numbers* n, int kind, int script, int point, int outcome);

// ---- debugger registration ----
// Registers a machine with the target name ("sfun"), its library flag and
// its chart count; the three reserved numbers are zeros. Answers the
// machine number.
uint32_t sf_debug_initialize_machine(const char* name, const char* target, int isLibrary, int chartCount,
                                     int reserved1, int reserved2, int reserved3);
void sf_debug_set_machine_event_thresholds(uint32_t machine, int firstEventThreshold, int secondEventThreshold);
void sf_debug_set_machine_data_thresholds(uint32_t machine, int dataThreshold);
bool sf_debug_machine_registered(uint32_t machine);
void sf_debug_terminate(void);

// ---- host queries and settings ----
bool sf_is_generating_code(SimStruct* S);
bool sf_is_external_mode(SimStruct* S);
// The block's handle as the host returns it for setting 21 (0 without the entry).
double sf_block_handle(SimStruct* S);

// ---- optimisation info ----
double sf_optim_info_number(SimStruct* S, const mxArray* info, int chart, const char* key, const char* property);
// The answer as an array (owned by the caller), or null when there is none.
mxArray* sf_optim_info_array(SimStruct* S, const mxArray* info, int chart, const char* key, const char* property);
void sf_mark_expressionable_inputs(SimStruct* S, const mxArray* info, int chart, const char* key, int count);
void sf_mark_reusable_outputs(SimStruct* S, const mxArray* info, int chart, const char* key, int count);
void sf_register_codegen_dwork_info(SimStruct* S, const mxArray* info, int chart, const char* key);
void sf_free_codegen_dwork_info(SimStruct* S);

// ---- input-signal access ----
// The port's signal; a port the block does not have, or one without direct
// feedthrough, opens "errordlg" and stops.
const void* sf_get_input_port_signal(SimStruct* S, int port);

// ---- value conversion ----
// A new array of the class and dimensions holding a copy of the data.
mxArray* sf_mex_create(const char* name, const void* data, mxClassID cls, int rows, int cols);
// Copies the value into data after checking its class and size, stopping
// with a message that names the item on a mismatch.
void sf_mex_import(const mxArray* value, const char* name, void* data, mxClassID cls, int rows, int cols);

// ---- struct array decoding ----
// Decodes `ntexts` encoded texts of up to 10 entries each into one 1-by-n
// struct array whose fields are those of the first text.
mxArray* sf_decode_struct_array(const char* const* texts, int ntexts, int entries);

// ---- command road ----
int sf_debug_api(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// ---- name capture ----
mxArray* emlrtNameCapturePostProcessR2012a(mxArray* table);
mxArray* emlrtCreateReference(const mxArray* a);

#ifdef __cplusplus
}
#endif

// ---- chart registration with the debugger and coverage recorder ----
#ifdef __cplusplus
extern "C" {
#endif

// Registers an instance of the chart with the machine and gives out its
// chart and instance numbers; the answer is 1 when the chart was new. On a
// machine that is not registered the call has no effect and answers 0. The
// two counts (1 and 1 for every chart here) come before the data count, the
// five reserved numbers (zeros) after it.
int sf_debug_initialize_chart(uint32_t machine, int chartFileNumber, int firstCount, int secondCount, int dataCount,
                              int reserved1, int reserved2, int reserved3, int reserved4, int reserved5,
                              const char* path, SimStruct* S, uint32_t* chartNumber, uint32_t* instanceNumber);
void sf_debug_reset_instance(uint32_t machine, uint32_t chart, uint32_t instance);
// The chart-level values, settings and declaration of a new chart; what
// each number means is the debugger's.
void sf_debug_set_chart_values(uint32_t machine, uint32_t chart, int value1, int value2, int value3, int value4);
void sf_debug_declare_data(uint32_t machine, uint32_t chart, int data, int scope, int isInput, int isOutput,
                           const char* name);
void sf_debug_set_chart_settings(uint32_t machine, uint32_t chart, int setting1, int setting2, int setting3,
                                 int setting4, int setting5);
void sf_debug_chart_declaration(uint32_t machine, uint32_t chart, const int values[12]);

void sf_cov_register_instance(const sf_numbers* n, int states, int transitions, int chartObjects);
void sf_cov_declare_script(const sf_numbers* n, int script, int ifs, int fors, int conditions, int decisions);
void sf_cov_declare_function(const sf_numbers* n, int script, int function, const char* name, int start, int end,
                             int length);
void sf_cov_declare_for(const sf_numbers* n, int script, int number, int start, int headerEnd, int end);
void sf_cov_declare_if(const sf_numbers* n, int script, int number, int start, int conditionEnd, int elseStart,
                       int end);
void sf_cov_declare_decision(const sf_numbers* n, int script, int number, int start, int end, int firstCondition);
// The instance's coverage object; what each number means is the recorder's.
void sf_cov_declare_instance_object(const sf_numbers* n, int value1, int value2, int value3, int value4, int value5);

// A data item's value type (type code, dimensions), scaling, and the
// functions that export its value and, for writable data, import one.
void sf_debug_declare_data_type(const sf_numbers* n, int data, int typeCode, int rows, int cols, double scaling,
                                sf_symbol_getter exportValue, sf_symbol_setter importValue);
void sf_debug_set_data_address(const sf_numbers* n, int data, void* address);

#ifdef __cplusplus
}
#endif
