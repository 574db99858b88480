// Positions into the sensor's arrays (its tables, slots and generator
// states) pass the run-time's integer and bounds checks like every array
// position of a chart. A whole position within the array passes both in
// two compares; any other takes the checks one by one, which report it.
// A loop's counter is a whole number by construction, so its position
// needs only the bounds compare, which the compiler folds away where it
// knows the loop's range.
#pragma once

#include <cstdint>

#include "charts/common/chart_step.h"

namespace sensor {

// The integer check, then the bounds check, as the script makes them.
[[gnu::cold, gnu::noinline]] inline int32_t checked_offset(const chart::Step& s, const char* array, double position,
                                                            int32_t last, const char* expression) {
  return chart::index(s, array, chart::integer(s, expression ? expression : array, position), 1, last, 1, 0) - 1;
}

// The 0-based offset of the 1-based position into `array` of `last`
// elements. The integer check reports `expression`, the script's text of
// the position, or the array's name when the script writes a plain number.
inline int32_t at(const chart::Step& s, const char* array, double position, int32_t last,
                  const char* expression = nullptr) {
  if (position >= 1.0 && position <= last) {  // false for NaN
    int32_t i = static_cast<int32_t>(position);
    if (static_cast<double>(i) == position) return i - 1;
  }
  return checked_offset(s, array, position, last, expression);
}

// The same for the position held by a loop's 32-bit counter.
inline int32_t at_counter(const chart::Step& s, const char* array, int32_t position, int32_t last,
                          const char* expression = nullptr) {
  if (position >= 1 && position <= last) return position - 1;
  return checked_offset(s, array, position, last, expression);
}

}  // namespace sensor
