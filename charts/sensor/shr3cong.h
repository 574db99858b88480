// The combined congruential and xorshift generator on a two-word state:
// word 1 the congruential part, word 2 the xorshift part.
#pragma once

#include <cstdint>

#include "charts/sensor/array_position.h"
#include "charts/sensor/c2_definition.h"

namespace sensor {

using chart::c2::kPairLength;

// Advances the pair once and gives the output word.
uint32_t shr3cong(const chart::Step& s, uint32_t* state);

// Standard normal by the 64-strip rectangle, wedge and tail method.
double shr3cong_normal(const chart::Step& s, uint32_t* state);

}  // namespace sensor
