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
void report_data(const Step& s, const ChartSpec& spec) {
  int count = static_cast<int>(spec.inputs.size() + spec.outputs.size());
  for (int data = 0; data < count; ++data) {
    for (const PortDesc& in : spec.inputs) {
      if (in.data != data) continue;
      const void* signal = sf_get_input_port_signal(s.S, in.port);
      for (int i = 0; i < in.width; ++i) data_change(s, data, element_as_double(signal, in.type, i));
    }
    for (const PortDesc& out : spec.outputs) {
      if (out.data != data) continue;
      const void* buffer = ssGetOutputPortSignal(s.S, out.port);
      for (int i = 0; i < out.width; ++i) data_change(s, data, element_as_double(buffer, out.type, i));
    }
  }
}

}  // namespace

Step step_of(ChartInstance* chart) {
  SimStruct* S = chart->simStruct;
  Step s{chart, S, numbers_of(chart), chart->spec->position, nullptr};
  s.dwork = ssGetDWorkTable(S, &s.dwork_count);
  s.event = s.work<int32_t>(kCurrentEvent);
  return s;
}

void gateway(void* instance) {
  auto* chart = static_cast<ChartInstance*>(instance);
  const ChartSpec& spec = *chart->spec;
  Step s = step_of(chart);
  for (const PortDesc& in : spec.inputs) sf_get_input_port_signal(s.S, in.port);
  current_time() = ssGetT(s.S);
  entry(s, kEntryGateway);
  if (sf_debugger_listening()) report_data(s, spec);
  *s.event = -1;
  spec.body(s);
  sf_state_consistency_check(&s.n);
}

}  // namespace chart
