// The cell sensor's output records decoded step by step: a record holds its
// 14 output ports in port order, CellID1 .. CellID7 then TA1 .. TA7.
#pragma once

#include <cstddef>
#include <vector>

#include "sim/decoders/sensor_reading.h"

namespace sim {

std::vector<SensorReading> decode_sensor_records(const unsigned char* records, size_t steps);

}  // namespace sim
