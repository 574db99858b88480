// The towers' points in their meridian planes. They depend on the tower
// table alone, so each block computes them once when it starts, with the
// kernel's own operations in the kernel's order, and its steps read them.
#pragma once

#include "charts/common/chart_spec.h"
#include "charts/sensor/c2_definition.h"
#include "charts/sensor/cell_geometry.h"

namespace sensor {

struct TowerPoints {
  MeridianPoint row[chart::c2::kTowerCount];  // by row of the tower table, 0-based
};

// Fills the TowerPoints at `record` from the tower table.
void compute_tower_points(void* record);

inline constexpr chart::DerivedConstants kTowerPoints{sizeof(TowerPoints), compute_tower_points};

}  // namespace sensor
