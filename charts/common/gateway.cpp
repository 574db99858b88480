// One output step: report the chart entry and every data element to the
// debugger, clear the event, run the body, check the state.
#include "charts/common/chart_spec.h"
#include "charts/common/lifecycle.h"

namespace chart {
namespace {

double element_as_double(const void* data, DTypeId type, int i) {
  if (type == SS_UINT8) return static_cast<const uint8_t*>(data)[i];
  return static_cast<const double*>(data)[i];
}

// Inputs as they arrive and outputs as they still hold the previous step,
// in data-number order.
void report_data(const Step& s, const ChartSpec& def) {
  int count = static_cast<int>(def.inputs.size() + def.outputs.size());
  for (int data = 0; data < count; ++data) {
    for (const PortDesc& in : def.inputs) {
      if (in.data != data) continue;
      const void* signal = sf_get_input_port_signal(s.S, in.port);
      for (int i = 0; i < in.width; ++i) data_change(s, data, element_as_double(signal, in.type, i));
    }
    for (const PortDesc& out : def.outputs) {
      if (out.data != data) continue;
      const void* buffer = ssGetOutputPortSignal(s.S, out.port);
      for (int i = 0; i < out.width; ++i) data_change(s, data, element_as_double(buffer, out.type, i));
    }
  }
}

}  // namespace

Step step_of(ChartInstance* chart) {
  SimStruct* S = chart->simStruct;
  Step s{chart, S, numbers_of(chart), chart->def->position, nullptr};
  s.dwork = ssGetDWorkTable(S, &s.dwork_count);
  s.event = s.work<int32_t>(kCurrentEvent);
  return s;
}

void gateway(void* instance) {
  auto* chart = static_cast<ChartInstance*>(instance);
  const ChartSpec& def = *chart->def;
  Step s = step_of(chart);
  for (const PortDesc& in : def.inputs) sf_get_input_port_signal(s.S, in.port);
  current_time() = ssGetT(s.S);
  entry(s, kEntryGateway);
  if (sf_debugger_listening()) report_data(s, def);
  *s.event = -1;
  def.body(s);
  sf_state_consistency_check(&s.n);
}

}  // namespace chart
