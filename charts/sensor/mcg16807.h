// The Park-Miller multiplicative congruential generator (multiplier 16807,
// modulus 2^31 - 1) on a one-word state, advanced by Schrage's method.
#pragma once

#include <cstdint>

namespace sensor {

// The state after one advance.
uint32_t mcg16807_next(uint32_t state);

// Advances the state once and gives its uniform value.
double mcg16807(uint32_t* state);

// Standard normal by the polar method. A state that leads the generator to
// 0 (0, 2147483647 and 4294967294), where it would stay and the draw would
// never end, stops the step instead.
double mcg16807_normal(uint32_t* state);

}  // namespace sensor
