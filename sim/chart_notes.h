// What a person needs to read a chart's ports: each port's unit and
// meaning, how the chart encodes its outputs, and how its block takes its
// sample time. The catalogue (sim/chart_catalog.h) says what the ports are;
// this says what their numbers mean.
#pragma once

#include <string>
#include <vector>

#include "sim/chart_catalog.h"

namespace sim {

struct PortNote {
  std::string unit;     // "degrees", "m", "byte"; empty for a number without a unit
  std::string meaning;  // what one step's value is
};

struct ChartNotes {
  std::vector<PortNote> inputs;   // in the catalogue's port order
  std::vector<PortNote> outputs;  // output ports 1 and up
  std::string encoding;           // how to read the outputs' numbers
};

// The notes of a chart of the catalogue.
const ChartNotes& notes_of(const ChartInfo& chart);

// Every chart block of this build inherits its sample time: it steps
// whenever the model around it steps.
constexpr double kInheritedSampleTime = -1;
std::string sample_time_text(double sample_time);

}  // namespace sim
