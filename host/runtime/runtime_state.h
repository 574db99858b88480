// What the host's run-time holds beside the charts: its settings, its
// reports, the debugger's registrations and listener, the coverage counts.
// Tests and the engine read and set these; the module never sees them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "sf_runtime.h"

namespace host {

struct RuntimeReport {
  std::string kind;  // "non_integer_error", "out_of_bounds_error", ...
  std::string text;
};

struct MachineRegistration {
  std::string name, target;
  int is_library = 0, chart_count = 0;
  uint32_t number = 0;
  int event_thresholds[2] = {-1, -1};
  int data_threshold = -1;
};

struct DataDeclaration {
  int data = 0, scope = 0, is_input = 0, is_output = 0;
  std::string name;
  int type_code = -1, rows = 0, cols = 0;
  double scaling = 0;
  sf_symbol_getter export_value = nullptr;
  sf_symbol_setter import_value = nullptr;
};

struct InstanceRegistration {
  uint32_t number = 0;
  std::string path;
  SimStruct* block = nullptr;
  std::vector<int> counts;           // the registration call's, chart file number and path aside
  int resets = 0;
  std::vector<int> coverage_counts;  // states, transitions, chart objects
  std::vector<int> script;           // script, ifs, fors, conditions, decisions
  std::string function;
  std::vector<int> function_span;    // start, end, length
  std::vector<std::vector<int>> fors, ifs, decisions;
  std::vector<int> instance_object;
  std::map<int, void*> data_addresses;
  std::map<int, DataDeclaration> data_types;
};

struct ChartRegistration {
  uint32_t machine = 0, number = 0;
  int chart_file_number = 0, data_count = 0;
  std::vector<int> values, settings, declaration;
  std::map<int, DataDeclaration> data;
  std::vector<InstanceRegistration> instances;
  uint32_t next_instance = 1;
};

// Receives what the debugger hooks report while it is attached.
struct DebugListener {
  std::function<void(const sf_numbers&, int script, int line)> on_line;
  std::function<void(const sf_numbers&, int tag, int object)> on_entry;
  std::function<void(const sf_numbers&, int data, double value)> on_data_change;
};

using CoverageKey = std::tuple<uint32_t, uint32_t, uint32_t, int, int, int, int>;  // numbers, kind, script, point, outcome

// One evaluation of a compound decision: the conditions evaluated, in
// order, each with its outcome (a condition left out by a short circuit is
// not there).
using ConditionVector = std::vector<std::pair<int, int>>;  // condition number, outcome
// numbers, script, compound decision, outcome, conditions
using CombinationKey = std::tuple<uint32_t, uint32_t, uint32_t, int, int, int, ConditionVector>;

// The attached debugger, kept in the run-time's switches so that the
// charts' hooks read it inline.
class ListenerSlot {
 public:
  ListenerSlot& operator=(DebugListener* l) {
    sf_switches.listener = l;
    return *this;
  }
  operator DebugListener*() const { return static_cast<DebugListener*>(sf_switches.listener); }
  DebugListener* operator->() const { return *this; }
};

struct RuntimeState {
  bool& checks_on = sf_switches.checks;       // the run-time's checks (bounds, integer)
  bool& coverage_on = sf_switches.coverage;   // the coverage recorder
  ListenerSlot listener;
  bool debugger_set_up = false;
  uint32_t next_machine_number = 1;
  std::vector<MachineRegistration> machines;
  std::vector<ChartRegistration> charts;
  uint32_t next_chart_number = 1;
  std::vector<RuntimeReport> reports;  // the most recent ones first dropped when full
  std::map<CoverageKey, long> coverage;
  std::map<CombinationKey, long> combinations;  // how often each compound decision saw each condition vector
  ConditionVector pending_conditions;           // reported since the last compound decision
  long terminations = 0;  // how often the debugger's work was ended
};

extern RuntimeState runtime_state;
inline RuntimeState& runtime() { return runtime_state; }

// The registration of a chart or of one of its instances, or null.
ChartRegistration* find_chart(uint32_t machine, uint32_t chart);
InstanceRegistration* find_instance(const sf_numbers& n);

void add_report(const std::string& kind, const std::string& text);

// Keeps the conditions a compound decision evaluates until the decision's
// own report, and then counts the decision's outcome with its condition
// vector. Called for every coverage hit recorded.
void record_combination(const sf_numbers& n, int kind, int script, int point, int outcome);

// The symbols of the innermost open scope, read through their converters.
struct SymbolEntry {
  std::string name;
  void* address;
  int index;
  sf_symbol_getter get;
  sf_symbol_setter set;
};
const std::vector<std::vector<SymbolEntry>>& symbol_scopes();

// Ctrl-C: safe to call from a signal handler.
void request_user_interrupt();
bool user_interrupt_pending();
void clear_user_interrupt();

// How many interrupt polls the charts have made in this process.
long interrupt_polls();

}  // namespace host
