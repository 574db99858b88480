// The cell towers the sensor (chart 2 of Marrowfield) can hear, as the chart
// itself holds them: its `towerlist` and `towerlatlonalt`, read through the
// debugger from a block of the chart while it steps once.
#pragma once

#include <vector>

#include "sim/module.h"

namespace sim {

struct Tower {
  int row;           // 1 .. 16: the tower's identity in the chart
  double cell_id;
  double latitude;   // degrees
  double longitude;  // degrees, east positive
  double altitude;   // metres
};

// Throws std::runtime_error when the chart shows no tower table.
std::vector<Tower> sensor_towers(Module& module);

}  // namespace sim
