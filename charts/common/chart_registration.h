#pragma once

#include "charts/common/chart_instance.h"

namespace chart {

// Registers the chart instance with the debugger and coverage recorder:
// in full at start (which gives out its chart and instance numbers), in
// short at initialise (which only resets the instance's records).
void register_with_debugger(ChartInstance* chart, bool full);

}  // namespace chart
