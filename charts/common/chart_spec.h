// The module's entry for one chart: its definition (the chart's data, in
// its own header) and the code that goes with it. The frame (dispatcher,
// lifecycle, gateway, snapshots, descriptions) reads both; no frame code is
// written per chart.
#pragma once

#include <span>

#include "charts/common/chart_data.h"
#include "charts/common/chart_instance.h"
#include "charts/common/chart_step.h"
#include "charts/common/machine_services.h"
#include "mx_array.h"
#include "simstruct.h"

namespace chart {

// The debugger's converters of one port, of the port's type and width.
struct PortCode {
  sf_symbol_getter export_value;  // the debugger reads the data through this
  sf_symbol_setter import_value;  // and may change outputs through this
};

using ChartBody = void (*)(const Step& step);
using MethodDispatcher = void (*)(SimStruct* S, unsigned method, void* data);

// The library functions that the chart's script resolved (charts/common/descriptions.h).
struct ResolvedFunctionTable;

// What a chart derives from its constants alone: a record of `bytes`
// bytes, filled by `compute` once when the block starts and kept beside
// its chart instance. It is not state, so no snapshot holds it.
struct DerivedConstants {
  size_t bytes;
  void (*compute)(void* record);
};

struct ChartSpec {
  const ChartDefinition* def;
  const MachineServices* machine;
  ChartBody body;
  std::span<const PortCode> input_code;   // one per input, in the definition's order
  std::span<const PortCode> output_code;  // one per output
  const ResolvedFunctionTable* resolved_functions;
  MethodDispatcher dispatcher;
  // The chart's own steps, for the slots of the chart info record that name them.
  void (*set_work_widths)(SimStruct* S);
  void (*start)(SimStruct* S);
  mxArray* (*sim_state_info)();
  const DerivedConstants* derived = nullptr;  // none for most charts
};

// The four charts of this build.
extern const ChartSpec kChart5;
extern const ChartSpec kChart6;
extern const ChartSpec kChart7;
extern const ChartSpec kChart2;

}  // namespace chart
