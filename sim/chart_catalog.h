// What the product knows of each chart of the module: its ports, its
// snapshot layout and its checksum, read from the charts' data-only
// definitions, and a line on what the chart does. A test checks it against
// the module's own answers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mx_array.h"
#include "simstruct.h"

namespace sim {

// "double", "uint8", ...: an element type by its class name ("boolean"
// for logical elements).
std::string type_name(DTypeId type);
// The class of the array values that hold elements of that type: "logical"
// for "boolean", else the type's own name.
std::string class_name_of(DTypeId type);

struct PortInfo {
  std::string name;
  DTypeId type;
  int width;
  size_t bytes() const { return static_cast<size_t>(width) * static_cast<size_t>(ssDataTypeSize(type)); }
};

// One element of a chart's snapshot: its name, class and size (n-by-1),
// and whether it may be empty (a persistent variable not yet given a value).
struct SnapshotElement {
  std::string name;
  mxClassID cls;
  size_t rows, cols;
  bool may_be_empty;
};

struct ChartInfo {
  std::string machine;
  int chart;
  std::string title;                // what the chart does, in a few words
  std::vector<PortInfo> inputs;     // input ports 0 and up
  std::vector<PortInfo> outputs;    // output ports 1 and up (port 0 is the block's, unused)
  std::vector<SnapshotElement> snapshot;  // in layout order
  std::array<uint32_t, 4> checksum;  // what "sf_get_check_sum" answers for the chart
  std::string name() const;
};

const std::vector<ChartInfo>& known_charts();
// The chart, or null when the module holds none of that machine and number.
const ChartInfo* find_chart(const std::string& machine, double chart);
// "Brimlow 5, 6, 7 and Marrowfield 2", for messages that list the charts.
std::string chart_list();
// "Brimlow 5", or "Brimlow 5.9" for a number that is not whole.
std::string chart_name(const std::string& machine, double chart);

}  // namespace sim
