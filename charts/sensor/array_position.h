// Positions into the sensor's arrays (its tables, slots and generator
// states) pass the run-time's integer and bounds checks like every array
// position of a chart. Most are whole numbers within range by
// construction, so the compiler folds their checks away; those read from a
// state or computed by the script compare inline.
#pragma once

#include <cstdint>

#include "charts/common/chart_step.h"

namespace sensor {

// The 0-based offset of the 1-based position into `array` of `last`
// elements. The integer check reports `expression`, the script's text of
// the position, or the array's name when the script writes a plain number.
inline int32_t at(const chart::Step& s, const char* array, double position, int32_t last,
                  const char* expression = nullptr) {
  return chart::index(s, array, chart::integer(s, expression ? expression : array, position), 1, last, 1, 0) - 1;
}

}  // namespace sensor
