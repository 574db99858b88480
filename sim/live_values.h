// The host's count of array values alive now, for front ends' tests that a
// suite of calls leaves none behind.
#pragma once

#include <cstddef>

namespace sim {

size_t live_array_values();

}  // namespace sim
