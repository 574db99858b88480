// The cell sensor's steps as a table people can read: per step the
// position it was given, how many towers it heard, and for slots 1 to 7 the
// tower's cell identifier, timing advance and range in metres, empty for a
// slot not heard.
#pragma once

#include "sim/csv_format.h"
#include "sim/decoders/sensor_reading.h"
#include "sim/engine.h"

namespace sim {

// A block of Marrowfield 2 after its step.
SensorStep read_sensor_block(const Block& sensor);

// "step,Lat,Lon,Alt,heard,cell1,ta1,range1_m,...,range7_m"
void append_sensor_header(CsvLine& line);
void append_sensor_row(CsvLine& line, long step, const SensorStep& s);

}  // namespace sim
