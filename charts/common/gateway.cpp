// One output step: bind the work vectors and locate the input signals,
// report the chart entry and every data element to the debugger, clear the
// event, run the body, check the state.
#include "charts/common/chart_spec.h"
#include "charts/common/lifecycle.h"
#include "charts/common/work_vectors.h"
#include "step_tables.h"

namespace chart {
namespace {

double element_as_double(const void* data, DTypeId type, int i) {
  if (type == SS_UINT8) return static_cast<const uint8_t*>(data)[i];
  return static_cast<const double*>(data)[i];
}

// Inputs as they arrive and outputs as they still hold the previous step,
// in data-number order.
void report_data(const Step& s, const ChartDefinition& def) {
  int count = static_cast<int>(def.inputs.size() + def.outputs.size());
  for (int data = 0; data < count; ++data) {
    for (const PortData& in : def.inputs) {
      if (in.data != data) continue;
      const void* signal = s.inputs[static_cast<size_t>(in.port)];
      for (int i = 0; i < in.width; ++i) data_change(s, data, element_as_double(signal, in.type, i));
    }
    for (const PortData& out : def.outputs) {
      if (out.data != data) continue;
      const void* buffer = s.output<const void>(out.port);
      for (int i = 0; i < out.width; ++i) data_change(s, data, element_as_double(buffer, out.type, i));
    }
  }
}

// The step over the block's work vectors as the host gives them, compared
// with the chart's once for each time the host registers them.
Step step_over(ChartInstance* chart, const ssDWorkTable& table) {
  SimStruct* S = chart->simStruct;
  const ChartDefinition& def = *chart->chart_spec->def;
  Step s{S, numbers_of(chart), def.position, nullptr};
  if (table.registration != chart->work_vectors_checked) {
    check_work_vectors(def, S, table);
    chart->work_vectors_checked = table.registration;
  }
  s.dwork = table.data;
  s.dwork_count = table.count;
  s.event = s.bound<int32_t>(kCurrentEvent);
  s.derived = chart->derived;
  return s;
}

}  // namespace

Step step_of(ChartInstance* chart) { return step_over(chart, ssGetDWorkTable(chart->simStruct)); }

// The time, the ports and the work vectors come from one call to the host.
void gateway(void* instance) {
  auto* chart = static_cast<ChartInstance*>(instance);
  const ChartSpec& chart_spec = *chart->chart_spec;
  ssStepTables tables = ssGetStepTables(chart->simStruct);
  Step s = step_over(chart, tables.dwork);
  const ssPortTable& ports = tables.ports;
  for (const PortData& in : chart_spec.def->inputs) {
    const void* signal = in.port < ports.inputs ? ports.input_signals[in.port] : nullptr;
    // a port the block lacks, or one without direct feedthrough, is refused there
    s.inputs[static_cast<size_t>(in.port)] = signal ? signal : sf_get_input_port_signal(s.S, in.port);
  }
  s.outputs = ports.output_signals;
  s.output_count = ports.outputs;
  current_time() = tables.time;
  entry(s, kEntryGateway);
  if (sf_debugger_listening()) report_data(s, *chart_spec.def);
  *s.event = -1;
  chart_spec.body(s);
  sf_state_consistency_check(&s.n);
}

}  // namespace chart
