// The charts of each machine, as the routing and the queries find them.
#pragma once

#include <cstdint>
#include <span>

#include "charts/common/chart_spec.h"

namespace registry {

struct MachineCharts {
  const char* name;
  std::span<const chart::ChartSpec* const> charts;
};

extern const MachineCharts kBrimlowCharts;
extern const MachineCharts kMarrowfieldCharts;

// The machine's chart of that file number, or null.
const chart::ChartSpec* find_chart(const MachineCharts& machine, int32_t chart_file_number);

// The answer of a query for a chart file number that is none of the machine's charts.
inline mxArray* no_chart_answer() { return mxCreateDoubleMatrix_730(0, 0, mxREAL); }

}  // namespace registry
