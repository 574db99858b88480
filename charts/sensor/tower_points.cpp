/*
 * Computes one meridian point per tower from the latitude and altitude columns.
 */
#include "charts/sensor/tower_points.h"

#include "charts/sensor/tower_table.h"

namespace sensor {

void compute_tower_points(void* record) {
  auto* points = static_cast<TowerPoints*>(record);
  const double* latitude = towerlatlonalt;
  // Skips 32 values, the latitudes and longitudes.
  const double* altitude = towerlatlonalt + 2 * kTowerCount;
  for (int i = 0; i < kTowerCount; ++i) points->row[i] = meridian_point(latitude[i], altitude[i]);
}

}  // namespace sensor
