// The 16 cell towers the sensor can hear. A tower's row (1 to 16) is its
// identity in the kernel; the row order decides ties between distances.
#pragma once

#include "charts/sensor/c2_definition.h"

namespace sensor {

using chart::c2::kTowerCount;

// Cell identifiers by row.
extern const double towerlist[kTowerCount];
// Row i: latitude (degrees), longitude (degrees, east positive), altitude
// (metres); stored column by column, all latitudes first.
extern const double towerlatlonalt[kTowerCount * 3];

}  // namespace sensor
