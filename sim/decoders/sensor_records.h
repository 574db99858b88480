// The cell sensor's records decoded step by step: an input record holds
// Lat, Lon, Alt; an output record its 14 output ports in port order,
// CellID1 .. CellID7 then TA1 .. TA7.
#pragma once

#include <cstddef>
#include <vector>

#include "sim/decoders/sensor_reading.h"

namespace sim {

constexpr int kSensorInputs = 3;  // Lat, Lon, Alt
// The bytes of one step's input record and of its output record.
constexpr size_t kSensorInputBytes = kSensorInputs * sizeof(double);
constexpr size_t kSensorOutputBytes = 2 * kSensorSlots * sizeof(double);

std::vector<SensorStep> decode_sensor_records(const unsigned char* inputs, const unsigned char* outputs,
                                              size_t steps);

}  // namespace sim
