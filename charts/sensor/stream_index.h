// Positions into generator states and tables pass the run-time's integer
// and bounds checks like every array position of a chart. They are whole
// numbers within range by construction, so the compiler folds most checks
// away; those on positions read from a state compare inline.
#pragma once

#include <cstdint>

#include "charts/common/chart_step.h"

namespace sensor {

// The 0-based offset of the 1-based position into an array of `last` elements.
inline int32_t at(const chart::Step& s, const char* name, double position, int32_t last) {
  return chart::index(s, name, chart::integer(s, name, position), 1, last, 1, 0) - 1;
}

}  // namespace sensor
