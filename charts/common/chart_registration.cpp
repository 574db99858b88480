/*
 * Tells the debugger and the coverage recorder about one chart instance, reading ports and script
 * points from the chart's definition. In a full registration the debugger first hands out the
 * chart and instance numbers, and the later declarations are made under them. A chart it reports
 * as new is also declared as a chart, while coverage, data types and signal addresses are declared
 * for the instance either way. A partial registration only resets the instance.
 */
#include "charts/common/chart_registration.h"

#include "charts/common/chart_spec.h"
#include "sf_runtime.h"

namespace chart {
namespace {

constexpr uint32_t kModelCompileOnly = 0x8000;
constexpr int kScopeInput = 1, kScopeOutput = 2;

void declare_chart(const ChartDefinition& def, uint32_t machine, uint32_t number) {
  sf_debug_set_chart_values(machine, number, 1, 0, 0, 0);
  for (const PortData& in : def.inputs) sf_debug_declare_data(machine, number, in.data, kScopeInput, 1, 0, in.name);
  for (const PortData& out : def.outputs) sf_debug_declare_data(machine, number, out.data, kScopeOutput, 0, 1, out.name);
  sf_debug_set_chart_settings(machine, number, 0, 0, 2, 0, 0);
}

void declare_coverage(const ScriptData& script, const sf_numbers& n) {
  sf_cov_register_instance(&n, 0, 0, 0);
  // The if and for totals come from the lists walked below, so they match the declarations that
  // follow; conditions and decisions are separate counts.
  sf_cov_declare_script(&n, 0, static_cast<int>(script.if_points.size()), static_cast<int>(script.for_loops.size()),
                        script.conditions, script.decisions);
  sf_cov_declare_function(&n, 0, 0, "eML_blk_kernel", 0, -1, script.length);
  // Each kind of point is numbered from 0 on its own: two loops and three ifs give 0, 1 and then
  // 0, 1, 2.
  int k = 0;
  for (const ForLoopPoint& f : script.for_loops) sf_cov_declare_for(&n, 0, k++, f.start, f.header_end, f.end);
  k = 0;
  for (const IfPoint& i : script.if_points) sf_cov_declare_if(&n, 0, k++, i.start, i.condition_end, i.else_start, i.end);
  k = 0;
  for (const DecisionPoint& d : script.decision_points) sf_cov_declare_decision(&n, 0, k++, d.start, d.end, d.first_condition);
  sf_cov_declare_instance_object(&n, 0, 0, 0, 1, 0);
}

// Inputs are read-only to the debugger; outputs it may change.
void declare_data_values(const ChartSpec& chart_spec, SimStruct* S, const sf_numbers& n) {
  const ChartDefinition& def = *chart_spec.def;
  for (size_t k = 0; k < def.inputs.size(); ++k) {
    const PortData& in = def.inputs[k];
    // No import function is given, which is what leaves an input read-only.
    sf_debug_declare_data_type(&n, in.data, in.type, in.width, 1, 1.0, chart_spec.input_code[k].export_value, nullptr);
  }
  for (size_t k = 0; k < def.outputs.size(); ++k) {
    const PortData& out = def.outputs[k];
    // Indexed by place in the list, not by port: code 0 belongs to block output port 1.
    const PortCode& code = chart_spec.output_code[k];
    sf_debug_declare_data_type(&n, out.data, out.type, out.width, 1, 1.0, code.export_value, code.import_value);
  }
  for (const PortData& in : def.inputs)
    sf_debug_set_data_address(&n, in.data, const_cast<void*>(sf_get_input_port_signal(S, in.port)));
  for (const PortData& out : def.outputs) sf_debug_set_data_address(&n, out.data, ssGetOutputPortSignal(S, out.port));
}

}  // namespace

void register_with_debugger(ChartInstance* c, bool full) {
  SimStruct* S = c->simStruct;
  const ChartSpec& chart_spec = *c->chart_spec;
  const ChartDefinition& def = *chart_spec.def;
  if (sf_is_generating_code(S)) return;
  uint32_t machine = *chart_spec.machine->machine_number;
  // This path leaves chartNumber and instanceNumber as they stand.
  if (!full || (ssGetRootModelFlags(S) & kModelCompileOnly)) {
    sf_debug_reset_instance(machine, c->chartNumber, c->instanceNumber);
    return;
  }
  int data_count = static_cast<int>(def.inputs.size() + def.outputs.size());
  bool is_new = sf_debug_initialize_chart(machine, def.chart_file_number, 1, 1, data_count, 0, 0, 0, 0, 0,
                                          ssGetPath(S), S, &c->chartNumber, &c->instanceNumber) != 0;
  if (is_new) declare_chart(def, machine, c->chartNumber);
  // Taken only now, because sf_debug_initialize_chart fills in the chart and instance numbers.
  sf_numbers n = numbers_of(c);
  declare_coverage(def.script, n);
  if (is_new) {
    static const int kDeclaration[12] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    sf_debug_chart_declaration(machine, c->chartNumber, kDeclaration);
  }
  declare_data_values(chart_spec, S, n);
}

}  // namespace chart
