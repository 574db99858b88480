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
__attribute__((noinline, cold)) void report_data(const Step& s, const ChartDefinition& def) {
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

// Binds the instance's step record to the block's work vectors as the host
// gives them, after comparing them with the chart's: once for each time the
// host registers them. The output buffers, which stay for the block's life,
// are bound with them.
__attribute__((noinline)) void bind_work_vectors(ChartInstance* chart, const ssStepTables& tables) {
  const ssDWorkTable& table = tables.dwork;
  SimStruct* S = chart->simStruct;
  const ChartDefinition& def = *chart->chart_spec->def;
  check_work_vectors(def, S, table);
  Step& s = chart->step;
  s.S = S;
  s.position = def.position;
  s.dwork = table.data;
  s.dwork_count = table.count;
  s.event = s.bound<int32_t>(kCurrentEvent);
  s.derived = chart->derived;
  s.outputs = tables.ports.output_signals;
  s.output_count = tables.ports.outputs;
  chart->work_vectors_checked = table.registration;
}

inline void bind_once(ChartInstance* chart, const ssStepTables& tables) {
  if (tables.dwork.registration != chart->work_vectors_checked) [[unlikely]]
    bind_work_vectors(chart, tables);
}

// Each input port's signal; a port the block lacks, or one without direct
// feedthrough, is refused by the run-time's input-signal access.
void locate_inputs(Step& s, std::span<const PortData> inputs, const ssPortTable& ports) {
  for (const PortData& in : inputs) {
    const void* signal = in.port < ports.inputs ? ports.input_signals[in.port] : nullptr;
    s.inputs[static_cast<size_t>(in.port)] = signal ? signal : sf_get_input_port_signal(s.S, in.port);
  }
}

// The same while every port has its signal in the table: false from the
// first that has none.
inline bool located_inputs(Step& s, std::span<const PortData> inputs, const ssPortTable& ports) {
  const int count = ports.inputs;
  const void* const* signals = ports.input_signals;
  for (const PortData& in : inputs) {
    const void* signal = in.port < count ? signals[in.port] : nullptr;
    if (!signal) [[unlikely]] return false;
    s.inputs[static_cast<size_t>(in.port)] = signal;
  }
  return true;
}

}  // namespace

// A step record of its own for a method other than the output step: its
// ports left to the host's accessors.
Step step_of(ChartInstance* chart) {
  bind_once(chart, *ssGetStepTables(chart->simStruct));
  Step s = chart->step;
  s.n = numbers_of(chart);
  s.inputs = {};
  s.outputs = nullptr;
  s.output_count = 0;
  return s;
}

namespace {

// Any step, each part in turn: the binding checked, the inputs located, the
// entry and the data reported to a listening debugger, the event cleared;
// then the body.
__attribute__((noinline, cold)) void step_in_full(ChartInstance* chart, const ssStepTables& tables) {
  bind_once(chart, tables);
  Step& s = chart->step;
  s.n = numbers_of(chart);
  locate_inputs(s, chart->inputs, tables.ports);
  current_time() = tables.time;
  if (sf_debugger_listening()) {
    entry(s, kEntryGateway);
    if (sf_debugger_listening()) report_data(s, *chart->chart_spec->def);
  }
  *s.event = -1;
  chart->body(s);
}

}  // namespace

// The usual step: the step record bound to this registration of the work
// vectors, every input's signal in the table, nobody listening. It sets
// up the step with no call and runs the body last, as a tail call, so that
// the body returns straight to the host's output method; any other step
// goes the whole way, which does the same in full.
void gateway(void* instance, const ssStepTables* tables) {
  auto* chart = static_cast<ChartInstance*>(instance);
  Step& s = chart->step;
  if (tables->dwork.registration != chart->work_vectors_checked || sf_debugger_listening() ||
      !located_inputs(s, chart->inputs, tables->ports)) [[unlikely]]
    return step_in_full(chart, *tables);
  s.n = numbers_of(chart);
  current_time() = tables->time;
  *s.event = -1;
  chart->body(s);
  sf_state_consistency_check(&s.n);
}

}  // namespace chart
