/*
 * Packs the slots that heard a tower to the front of a reading, and judges from those packed
 * towers alone whether the position is out of range.
 */
#include "sim/decoders/sensor_reading.h"

#include <cmath>

namespace sim {

SensorReading decode_sensor(const double* cell_ids, const double* timing_advances) {
  SensorReading r;
  for (int slot = 0; slot < kSensorSlots; ++slot) {
    if (cell_ids[slot] == kSlotMark && timing_advances[slot] == kSlotMark) continue;
    // 12340.1 becomes cell 1234, and 5.1 a timing advance of 5.
    r.towers[static_cast<size_t>(r.heard++)] = {std::round((cell_ids[slot] - kSlotMark) / kCellIdScale),
                                                std::round(timing_advances[slot] - kSlotMark)};
  }
  return r;
}

bool far_outside_tower_area(const SensorReading& r) {
  for (int k = 0; k < r.heard; ++k) {
    // Negated so that a NaN timing advance also answers false.
    if (!(r.towers[static_cast<size_t>(k)].timing_advance > kLargestTimingAdvance)) return false;
  }
  return r.heard > 0;
}

}  // namespace sim
