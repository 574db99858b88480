// What the debugger and the coverage recorder keep of the charts: each
// chart once per machine, each block as an instance of it, and everything
// the chart declares about its data, script and coverage points.
#include <string>

#include "host/runtime/runtime_state.h"
#include "host/runtime/injected_failure.h"
#include "host/runtime/service_trace.h"
#include "sf_runtime.h"

namespace host {

// Searches by the number the debugger gave the chart, not by its chart file number, which
// sf_debug_initialize_chart matches instead. Both the machine and the number have to agree; null
// means no such registration.
ChartRegistration* find_chart(uint32_t machine, uint32_t chart) {
  for (auto& c : runtime().charts) {
    if (c.machine == machine && c.number == chart) return &c;
  }
  return nullptr;
}

// Needs all three numbers, because instances are counted within their chart: instance 1 of one
// chart and instance 1 of another are different blocks. Null covers both a missing chart and a
// missing instance.
InstanceRegistration* find_instance(const sf_numbers& n) {
  ChartRegistration* c = find_chart(n.machine, n.chart);
  if (!c) return nullptr;
  for (auto& i : c->instances) {
    if (i.number == n.instance) return &i;
  }
  return nullptr;
}

}  // namespace host

namespace {

bool machine_known(uint32_t machine) { return sf_debug_machine_registered(machine); }

// Runs `record` on the instance when the debugger holds it; a chart that
// reports for an unregistered instance reports into nothing.
template <class F>
void on_instance(const sf_numbers* n, F record) {
  // A null n is treated like an unregistered instance: the record function is not run and no error
  // is raised.
  if (auto* i = n ? host::find_instance(*n) : nullptr) record(*i);
}

// The counterpart of on_instance for what belongs to the chart as a whole. Whatever it records is
// shared by the chart's instances, so a second block that declares the same chart writes over the
// first one's values.
template <class F>
void on_chart(uint32_t machine, uint32_t chart, F record) {
  if (auto* c = host::find_chart(machine, chart)) record(*c);
}

}  // namespace

extern "C" {

// Registers one block and returns 1 when its chart was new, so that the caller can tell whether
// the chart-wide declarations are still to be made. A 0 means either a further instance of a known
// chart or an unregistered machine; in the second case chartNumber and instanceNumber are not
// written.
int sf_debug_initialize_chart(uint32_t machine, int chartFileNumber, int count1, int count2, int dataCount,
                              int count4, int count5, int count6, int count7, int count8, const char* path,
                              SimStruct* S, uint32_t* chartNumber, uint32_t* instanceNumber) {
  if (host::tracing_services())
    host::trace_service("sf_debug_initialize_chart(chart file %d, %s)", chartFileNumber, path ? path : "");
  // Stands before the first lookup or change, so a failure that ends the call here leaves the
  // registry as it was. The other functions below keep the same order.
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_debug_initialize_chart");
  if (!machine_known(machine)) {
    host::add_report("unregistered_machine", "Machine " + std::to_string(machine) + " is not registered; chart " +
                                                 std::to_string(chartFileNumber) + " of " + (path ? path : "") +
                                                 " was not registered.");
    return 0;
  }
  auto& rt = host::runtime();
  host::ChartRegistration* chart = nullptr;
  // The chart's debugger number is not known to the caller yet, so the chart file number
  // identifies it within its machine. Since a chart is added below only when this search finds
  // none, a pair of machine and file number has one registration.
  for (auto& c : rt.charts) {
    if (c.machine == machine && c.chart_file_number == chartFileNumber) chart = &c;
  }
  // Has to be taken before the branch below points chart at the new entry, since it is also the
  // return value.
  int is_new = chart == nullptr;
  if (is_new) {
    rt.charts.emplace_back();
    chart = &rt.charts.back();
    chart->machine = machine;
    // The counter belongs to the run-time and not to the machine, so charts of different machines
    // get different numbers. With the counter at 5, a new chart becomes 5 and the next new one 6,
    // whichever machine it is on.
    chart->number = rt.next_chart_number++;
    chart->chart_file_number = chartFileNumber;
    // Taken from the block that registers the chart first; a later block's dataCount goes into its
    // own instance counts and does not change this one.
    chart->data_count = dataCount;
  }
  host::InstanceRegistration instance;
  // Each block gets its own number even when the path is the same as before: a second block of a
  // chart returns the same chart number with the next instance number.
  instance.number = chart->next_instance++;
  instance.path = path ? path : "";
  instance.block = S;
  instance.counts = {count1, count2, dataCount, count4, count5, count6, count7, count8};
  chart->instances.push_back(instance);
  *chartNumber = chart->number;
  *instanceNumber = instance.number;
  return is_new;
}

void sf_debug_reset_instance(uint32_t machine, uint32_t chart, uint32_t instance) {
  if (host::tracing_services()) host::trace_service("sf_debug_reset_instance(instance %u)", instance);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_debug_reset_instance");
  sf_numbers n{machine, chart, instance};
  // Counts the reset and nothing more; the instance's declarations and addresses stay.
  on_instance(&n, [](host::InstanceRegistration& i) { ++i.resets; });
}

void sf_debug_set_chart_values(uint32_t machine, uint32_t chart, int a, int b, int c, int d) {
  if (host::tracing_services()) host::trace_service("sf_debug_set_chart_values(chart %u)", chart);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_debug_set_chart_values");
  on_chart(machine, chart, [&](host::ChartRegistration& r) { r.values = {a, b, c, d}; });
}

void sf_debug_declare_data(uint32_t machine, uint32_t chart, int data, int scope, int isInput, int isOutput,
                           const char* name) {
  if (host::tracing_services()) host::trace_service("sf_debug_declare_data(data %d, %s)", data, name ? name : "");
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_debug_declare_data");
  on_chart(machine, chart, [&](host::ChartRegistration& r) {
    // The entry is keyed by the data number, so declaring a number again overwrites its fields
    // instead of adding a second entry.
    host::DataDeclaration& d = r.data[data];
    d.data = data;
    d.scope = scope;
    d.is_input = isInput;
    d.is_output = isOutput;
    d.name = name ? name : "";
  });
}

void sf_debug_set_chart_settings(uint32_t machine, uint32_t chart, int a, int b, int c, int d, int e) {
  if (host::tracing_services()) host::trace_service("sf_debug_set_chart_settings(chart %u)", chart);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_debug_set_chart_settings");
  on_chart(machine, chart, [&](host::ChartRegistration& r) { r.settings = {a, b, c, d, e}; });
}

void sf_debug_chart_declaration(uint32_t machine, uint32_t chart, const int values[12]) {
  if (host::tracing_services()) host::trace_service("sf_debug_chart_declaration(chart %u)", chart);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_debug_chart_declaration");
  // Copies the twelve values, so the caller's array need not outlive the call. The 12 in the
  // parameter is not enforced by the language: a shorter array would be read past its end.
  on_chart(machine, chart, [&](host::ChartRegistration& r) { r.declaration.assign(values, values + 12); });
}

void sf_cov_register_instance(const sf_numbers* n, int states, int transitions, int objects) {
  if (host::tracing_services())
    host::trace_service("sf_cov_register_instance(%d states, %d transitions)", states, transitions);
  host::fail_if_injected(HOST_FAIL_COVERAGE, "sf_cov_register_instance");
  on_instance(n, [&](host::InstanceRegistration& i) { i.coverage_counts = {states, transitions, objects}; });
}

void sf_cov_declare_script(const sf_numbers* n, int script, int ifs, int fors, int conditions, int decisions) {
  if (host::tracing_services()) host::trace_service("sf_cov_declare_script(script %d)", script);
  host::fail_if_injected(HOST_FAIL_COVERAGE, "sf_cov_declare_script");
  on_instance(n, [&](host::InstanceRegistration& i) { i.script = {script, ifs, fors, conditions, decisions}; });
}

// An instance holds one function and one span, so a later declaration replaces an earlier one. The
// two unnamed numbers are accepted but not kept.
void sf_cov_declare_function(const sf_numbers* n, int, int, const char* name, int start, int end, int length) {
  if (host::tracing_services()) host::trace_service("sf_cov_declare_function(%s)", name ? name : "");
  host::fail_if_injected(HOST_FAIL_COVERAGE, "sf_cov_declare_function");
  on_instance(n, [&](host::InstanceRegistration& i) {
    i.function = name ? name : "";
    i.function_span = {start, end, length};
  });
}

// Appends, unlike the script and function declarations: loops are kept in the order they are
// declared, and declaring one twice gives two entries. Ifs and decisions work the same way.
void sf_cov_declare_for(const sf_numbers* n, int, int number, int start, int headerEnd, int end) {
  if (host::tracing_services()) host::trace_service("sf_cov_declare_for(%d)", number);
  host::fail_if_injected(HOST_FAIL_COVERAGE, "sf_cov_declare_for");
  on_instance(n, [&](host::InstanceRegistration& i) { i.fors.push_back({number, start, headerEnd, end}); });
}

void sf_cov_declare_if(const sf_numbers* n, int, int number, int start, int conditionEnd, int elseStart, int end) {
  if (host::tracing_services()) host::trace_service("sf_cov_declare_if(%d)", number);
  host::fail_if_injected(HOST_FAIL_COVERAGE, "sf_cov_declare_if");
  on_instance(n, [&](host::InstanceRegistration& i) { i.ifs.push_back({number, start, conditionEnd, elseStart, end}); });
}

void sf_cov_declare_decision(const sf_numbers* n, int, int number, int start, int end, int firstCondition) {
  if (host::tracing_services()) host::trace_service("sf_cov_declare_decision(%d)", number);
  host::fail_if_injected(HOST_FAIL_COVERAGE, "sf_cov_declare_decision");
  on_instance(n, [&](host::InstanceRegistration& i) { i.decisions.push_back({number, start, end, firstCondition}); });
}

void sf_cov_declare_instance_object(const sf_numbers* n, int a, int b, int c, int d, int e) {
  if (host::tracing_services()) host::trace_service("%s", "sf_cov_declare_instance_object()");
  host::fail_if_injected(HOST_FAIL_COVERAGE, "sf_cov_declare_instance_object");
  on_instance(n, [&](host::InstanceRegistration& i) { i.instance_object = {a, b, c, d, e}; });
}

// Kept with the instance, apart from the chart's own entry for the same data number, which holds
// the name and scope. The getter and setter are stored here and not called.
void sf_debug_declare_data_type(const sf_numbers* n, int data, int typeCode, int rows, int cols, double scaling,
                                sf_symbol_getter exportValue, sf_symbol_setter importValue) {
  if (host::tracing_services()) host::trace_service("sf_debug_declare_data_type(data %d)", data);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_debug_declare_data_type");
  on_instance(n, [&](host::InstanceRegistration& i) {
    host::DataDeclaration& d = i.data_types[data];
    d.data = data;
    d.type_code = typeCode;
    d.rows = rows;
    d.cols = cols;
    d.scaling = scaling;
    d.export_value = exportValue;
    d.import_value = importValue;
  });
}

// Stores the pointer without copying or owning what it points to, so it has to be set again
// whenever the block's data moves. A later call for the same data number replaces the address.
void sf_debug_set_data_address(const sf_numbers* n, int data, void* address) {
  if (host::tracing_services()) host::trace_service("sf_debug_set_data_address(data %d)", data);
  host::fail_if_injected(HOST_FAIL_DEBUGGER, "sf_debug_set_data_address");
  on_instance(n, [&](host::InstanceRegistration& i) { i.data_addresses[data] = address; });
}

}  // extern "C"
