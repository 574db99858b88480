// One chart instance per block: created at start, freed at terminate. It
// holds no chart state; everything that survives a step lives in the
// block's work vectors and output buffers. Values a chart derives from its
// constants alone follow the instance in the same allocation.
#pragma once

#include <cstdint>
#include <span>

#include "charts/common/chart_data.h"
#include "charts/common/chart_step.h"
#include "charts/common/simulation_time.h"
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
  // What an output step needs of the chart, copied from its entry at start
  // so that a step reaches it in one load.
  std::span<const PortData> inputs;     // the chart's input ports
  void (*body)(const Step& step);       // the chart's body
  const uint32_t* machine_number;       // the machine's debugger number, which a global start may change
  // The step record, bound to the block's work vectors once they are found
  // to be the chart's, and bound again whenever the host registers them
  // again, with the output buffers; each step sets its numbers and inputs.
  uint64_t work_vectors_checked;  // the registration `step` is bound to; 0 before the first
  Step step;
};

// The instance whose info record the block's user data points at.
ChartInstance* instance_of(SimStruct* S);

// Machine, chart and instance numbers of the instance, for the run-time.
inline sf_numbers numbers_of(const ChartInstance* chart) {
  return {*chart->machine_number, chart->chartNumber, chart->instanceNumber};
}

}  // namespace chart
