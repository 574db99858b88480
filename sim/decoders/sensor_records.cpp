#include "sim/decoders/sensor_records.h"

#include <cstring>

namespace sim {

std::vector<SensorReading> decode_sensor_records(const unsigned char* records, size_t steps) {
  std::vector<SensorReading> readings(steps);
  double ports[2 * kSensorSlots];
  for (size_t k = 0; k < steps; ++k) {
    std::memcpy(ports, records + k * sizeof ports, sizeof ports);
    readings[k] = decode_sensor(ports, ports + kSensorSlots);
  }
  return readings;
}

}  // namespace sim
