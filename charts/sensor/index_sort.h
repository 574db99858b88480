// Ascending index sort of the 16 tower distances: a stable bottom-up merge
// sort on the index vector. NaN counts as larger than every number and
// NaNs are level with each other; -0 is level with +0; level values keep
// their input order.
#pragma once

#include "charts/sensor/tower_table.h"

namespace sensor {

// Whether a is placed before or level with b.
bool sort_le(double a, double b);

// y: the values sorted; ind: the 1-based row of each, as doubles.
void index_sort(const double x[kTowerCount], double y[kTowerCount], double ind[kTowerCount]);

}  // namespace sensor
