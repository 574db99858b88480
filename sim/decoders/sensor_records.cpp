/*
 * Copies each step's records out of two packed byte arrays and decodes them into one SensorStep
 * per step.
 */
#include "sim/decoders/sensor_records.h"

#include <cstring>

namespace sim {

std::vector<SensorStep> decode_sensor_records(const unsigned char* inputs, const unsigned char* outputs,
                                              size_t steps) {
  std::vector<SensorStep> decoded(steps);
  double place[kSensorInputs], ports[2 * kSensorSlots];
  for (size_t k = 0; k < steps; ++k) {
    // Copied rather than cast, since the bytes need not be aligned for doubles.
    std::memcpy(place, inputs + k * sizeof place, sizeof place);
    std::memcpy(ports, outputs + k * sizeof ports, sizeof ports);
    decoded[k] = {place[0], place[1], place[2], decode_sensor(ports, ports + kSensorSlots)};
  }
  return decoded;
}

}  // namespace sim
