// One chart instance per block: created at start, freed at terminate. It
// holds no chart state; everything that survives a step lives in the
// block's work vectors and output buffers. Values a chart derives from its
// constants alone follow the instance in the same allocation.
#pragma once

#include <cstdint>

#include "charts/common/chart_data.h"
#include "chart_info.h"
#include "sf_runtime.h"
#include "simstruct.h"

namespace chart {

struct ChartSpec;

struct ChartInstance {
  SimStruct* simStruct;
  SFc_chart_info info;      // the block's user data points here
  uint32_t chartNumber;     // from debugger registration
  uint32_t instanceNumber;  // from debugger registration
  const ChartSpec* chart_spec;    // the chart this instance runs
  const void* derived;            // the chart's derived constants, or null
  uint64_t work_vectors_checked;  // the block's work-vector registration last found to be the chart's
};

// The instance whose info record the block's user data points at.
ChartInstance* instance_of(SimStruct* S);

// The current simulation time, shared by every chart and machine.
inline double simulation_time = 0.0;
inline double& current_time() { return simulation_time; }

}  // namespace chart
