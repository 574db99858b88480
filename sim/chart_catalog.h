// The ports of the charts that the models place in blocks, as the models
// define them: the host knows a block's ports from its model, not from the
// module.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/block/block_record.h"

namespace sim {

// One element of a chart's snapshot as its model declares it: its name,
// class and size, and whether it may be saved empty (a persistent variable
// not yet given a value).
struct SnapshotElement {
  std::string name;
  mxClassID cls;
  size_t rows, cols;
  bool may_be_empty;
};

struct ChartPorts {
  std::string machine;
  int chart;
  std::string title;
  std::vector<std::string> input_names, output_names;  // one per port
  std::vector<host::PortSpec> inputs, outputs;         // outputs[0] is output port 0, which no chart uses
  std::vector<SnapshotElement> snapshot;               // in layout order
};

// The chart's ports, or none when no model places that chart.
std::optional<ChartPorts> chart_ports(const std::string& machine, int chart);
const std::vector<ChartPorts>& known_charts();

}  // namespace sim
