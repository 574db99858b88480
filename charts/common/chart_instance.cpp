/*
 * Finds a block's chart instance through its user data, null when none is set, and raises the
 * out-of-bounds stop.
 */
#include "charts/common/chart_instance.h"

#include "charts/common/chart_step.h"

namespace chart {

ChartInstance* instance_of(SimStruct* S) {
  auto* info = static_cast<SFc_chart_info*>(ssGetUserData(S));
  return info ? static_cast<ChartInstance*>(info->instance) : nullptr;
}

void refuse_out_of_bounds() { sf_error_stop("Simulation stopped due to out of bounds error."); }

}  // namespace chart
