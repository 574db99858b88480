// One chart described for people, as JSON with named fields: its ports
// with types, widths, units and meanings, how its outputs are encoded, its
// sample time, its snapshot layout and its checksum; for the cell sensor
// also the tower table it measures against. `brimlow info` prints it as it
// is or as text.
#pragma once

#include <nlohmann/json.hpp>

#include "sim/chart_catalog.h"

namespace sim {

nlohmann::ordered_json describe_chart(const ChartInfo& chart);

// The cell sensor's towers, one per row: row, cell_id, latitude, longitude
// (degrees, east positive) and altitude (m).
nlohmann::ordered_json describe_towers();

// Whether the chart measures against the tower table.
bool has_towers(const ChartInfo& chart);

}  // namespace sim
