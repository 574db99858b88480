// The four charts of this build, as data: their definitions and a lookup by
// machine and chart file number. Programs that never link the module (the
// product library) read the charts from here.
#pragma once

#include <string_view>

#include "charts/common/chart_data.h"
#include "charts/link/c5_definition.h"
#include "charts/link/c6_definition.h"
#include "charts/link/c7_definition.h"
#include "charts/sensor/c2_definition.h"

namespace chart {

inline constexpr const ChartDefinition* kChartDefinitions[] = {&c5::kDefinition, &c6::kDefinition,
                                                               &c7::kDefinition, &c2::kDefinition};

// The chart of that machine and chart file number, or null.
constexpr const ChartDefinition* find_definition(std::string_view machine, int chart_file_number) {
  for (const ChartDefinition* d : kChartDefinitions) {
    if (d->machine == machine && d->chart_file_number == chart_file_number) return d;
  }
  return nullptr;
}

// Every chart's input ports are 0, 1, ... in order and no more than the
// step record holds.
constexpr bool inputs_in_port_order(const ChartDefinition& d) {
  if (d.inputs.size() > static_cast<size_t>(kMaxInputs)) return false;
  for (size_t k = 0; k < d.inputs.size(); ++k) {
    if (d.inputs[k].port != static_cast<int>(k)) return false;
  }
  return true;
}
static_assert(inputs_in_port_order(c5::kDefinition) && inputs_in_port_order(c6::kDefinition) &&
              inputs_in_port_order(c7::kDefinition) && inputs_in_port_order(c2::kDefinition));

}  // namespace chart
