// The debugger and coverage recorder: machine registration, the hooks the
// charts report through, and the symbol scopes they open.
#include <algorithm>

#include "host/runtime/runtime_state.h"
#include "host/runtime/injected_failure.h"
#include "host/runtime/service_trace.h"
#include "sf_runtime.h"

namespace host {

namespace {
// Used as a stack: the innermost open scope is at the back, and additions and pops touch only that
// one.
std::vector<std::vector<SymbolEntry>> scopes;

// Null means the number is not registered, which the callers treat as a reason to do nothing. The
// pointer points into the machines vector, so it holds only until a machine is added or the list
// is cleared.
MachineRegistration* find_machine(uint32_t number) {
  for (auto& m : runtime().machines) {
    if (m.number == number) return &m;
  }
  return nullptr;
}
}  // namespace

const std::vector<std::vector<SymbolEntry>>& symbol_scopes() { return scopes; }

}  // namespace host

extern "C" {

uint32_t sf_debug_initialize_machine(const char* name, const char* target, int is_library, int chart_count, int,
                                     int, int) {
  // Tracing comes before the injected failure, so a call that is made to fail still shows in the
  // trace. The failure in turn comes before any change, so it leaves no half-made registration.
  if (host::tracing_services()) host::trace_service("sf_debug_initialize_machine(%s)", name ? name : "");
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_debug_initialize_machine");
  auto& rt = host::runtime();
  rt.debugger_set_up = true;
  host::MachineRegistration m;
  m.name = name ? name : "";
  m.target = target ? target : "";
  m.is_library = is_library;
  m.chart_count = chart_count;
  // The counter starts at 1 and sf_debug_terminate does not reset it. After machines 1 and 2 and a
  // terminate, the next machine is 3, so a stale 1 or 2 does not match it.
  m.number = rt.next_machine_number++;
  rt.machines.push_back(m);
  return m.number;
}

void sf_debug_set_machine_event_thresholds(uint32_t machine, int a, int b) {
  if (host::tracing_services()) host::trace_service("sf_debug_set_machine_event_thresholds(machine %u)", machine);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_debug_set_machine_event_thresholds");
  // Thresholds for an unknown machine number are dropped without an error.
  if (auto* m = host::find_machine(machine)) {
    m->event_thresholds[0] = a;
    m->event_thresholds[1] = b;
  }
}

void sf_debug_set_machine_data_thresholds(uint32_t machine, int a) {
  if (host::tracing_services()) host::trace_service("sf_debug_set_machine_data_thresholds(machine %u)", machine);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_debug_set_machine_data_thresholds");
  if (auto* m = host::find_machine(machine)) m->data_threshold = a;
}

void sf_debug_terminate(void) {
  if (host::tracing_services()) host::trace_service("%s", "sf_debug_terminate()");
  auto& rt = host::runtime();
  // Only a call that ends a set-up debugger counts as a termination; a repeated call returns here
  // and changes nothing.
  if (!rt.debugger_set_up) return;
  rt.debugger_set_up = false;
  // With the list empty, find_machine fails for every number, so the hooks below stop reporting
  // and coverage stops counting until a machine registers again.
  rt.machines.clear();
  rt.charts.clear();
  ++rt.terminations;
}

void sf_line_hook(const sf_numbers* n, int script, int line, int32_t, double) {
  if (host::tracing_services()) host::trace_service("sf_line_hook(line %d)", line);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_line_hook");
  host::DebugListener* l = host::runtime().listener;
  // All three must hold: a listener is attached, it has this callback set, and the machine is
  // registered. Calling an empty std::function would throw, hence the middle test.
  if (l && l->on_line && host::find_machine(n->machine)) l->on_line(*n, script, line);
}

int32_t sf_chart_entry_hook(const sf_numbers* n, int, int tag, int object, int32_t event, double) {
  if (host::tracing_services()) host::trace_service("sf_chart_entry_hook(tag %d)", tag);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_chart_entry_hook");
  host::DebugListener* l = host::runtime().listener;
  if (l && l->on_entry && host::find_machine(n->machine)) l->on_entry(*n, tag, object);
  // The event goes back unchanged whether or not anyone listened, so the hook can stand inside the
  // caller's expression.
  return event;
}

double sf_data_change_report(const sf_numbers* n, int data, double value) {
  if (host::tracing_services()) host::trace_service("sf_data_change_report(data %d)", data);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_data_change_report");
  host::DebugListener* l = host::runtime().listener;
  if (l && l->on_data_change && host::find_machine(n->machine)) l->on_data_change(*n, data, value);
  // The value passes through unaltered; the listener's callback returns nothing and cannot replace
  // it.
  return value;
}

void sf_symbol_scope_push(int count) {
  if (host::tracing_services()) host::trace_service("sf_symbol_scope_push(%d symbols)", count);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_symbol_scope_push");
  host::scopes.emplace_back();
  // The count only reserves room. A negative one is taken as 0, since the cast to size_t would
  // otherwise make it huge, and more symbols than announced may still be added.
  host::scopes.back().reserve(static_cast<size_t>(std::max(count, 0)));
}

void sf_symbol_scope_add(const char* name, void* address, int index, sf_symbol_getter get, sf_symbol_setter set) {
  if (host::tracing_services()) host::trace_service("sf_symbol_scope_add(%s)", name ? name : "");
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_symbol_scope_add");
  // The error stop throws, so back() below is not reached on an empty stack.
  if (host::scopes.empty()) sf_error_stop("Stateflow Internal Error: a symbol was added with no open scope.");
  host::scopes.back().push_back({name ? name : "", address, index, get, set});
}

void sf_symbol_scope_pop(void) {
  if (host::tracing_services()) host::trace_service("%s", "sf_symbol_scope_pop()");
  // A pop with no open scope is ignored, unlike an add, which stops with an error.
  if (!host::scopes.empty()) host::scopes.pop_back();
}

int sf_cov_hit(const sf_numbers* n, int kind, int script, int point, int outcome) {
  if (host::tracing_services()) host::trace_service("sf_cov_hit(kind %d, point %d, outcome %d)", kind, point, outcome);
  host::fail_if_injected(HOST_FAIL_COVERAGE, "sf_cov_hit");
  auto& rt = host::runtime();
  if (rt.coverage_on && host::find_machine(n->machine)) {
    // A new key starts at 0, so its first hit makes it 1. Two hits with outcome 1 and one with
    // outcome 0 at the same point give two entries, 2 and 1.
    ++rt.coverage[{n->machine, n->chart, n->instance, kind, script, point, outcome}];
    host::record_combination(*n, kind, script, point, outcome);
  }
  return outcome;
}

}  // extern "C"
