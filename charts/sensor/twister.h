// The Mersenne Twister MT19937 on the chart's 625-word state, in place:
// words 1 to 624 are the state array, word 625 the position of the word
// used last (624 right after seeding, so the next draw regenerates first).
#pragma once

#include <cstdint>

#include "charts/sensor/array_position.h"
#include "charts/sensor/c2_definition.h"

namespace sensor {

constexpr int32_t kTwisterWords = chart::c2::kTwisterStateLength;

void twister_seed(const chart::Step& s, uint32_t* state, uint32_t seed);
// Regenerates words 1 to 624 with the reference recurrence.
void twister_regenerate(const chart::Step& s, uint32_t* state);

// The next tempered word.
inline uint32_t twister_word(const chart::Step& s, uint32_t* state) {
  const int32_t last = at(s, "state", kTwisterWords, kTwisterWords);
  uint32_t p = state[last] + 1u;
  if (p >= static_cast<uint32_t>(kTwisterWords)) {
    twister_regenerate(s, state);
    p = 1u;
  }
  uint32_t y = state[at(s, "state", p, kTwisterWords)];
  state[last] = p;
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

// Valid: the position lies in 1 to 624 and some state word is not 0.
bool is_valid_state(const chart::Step& s, const uint32_t* state);

// Uniform in (0, 1), a multiple of 2^-53, from two words; a zero draw is
// drawn again, or stops the step when the state is not valid.
double genrandu(const chart::Step& s, uint32_t* state);

// Standard normal by the 256-layer ziggurat.
double mtziggurat(const chart::Step& s, uint32_t* state);

}  // namespace sensor
