// The uniform and normal draws of the cell sensor chart, on its six
// persistent variables. Each variable lives in its own work vector with a
// not-empty flag beside it; a draw that needs an empty variable first
// gives it its first value.
#pragma once

#include <cstdint>

#include "charts/common/chart_step.h"

namespace sensor {

struct RandomStreams {
  uint32_t* method;         // generator selector: 4 mcg16807, 5 shr3cong, else the twister
  bool* method_set;
  uint32_t* mcg_state;      // mcg16807, one word
  bool* mcg_state_set;
  uint32_t* shr3_state;     // shr3cong, two words
  bool* shr3_state_set;
  uint32_t* twister_state;  // the twister, 625 words
  bool* twister_state_set;
  uint32_t* normal_method;  // normal selector: 0 follows `method`, 4 polar, else shr3cong
  bool* normal_method_set;
  uint32_t* normal_state;   // the normal draw's own shr3cong pair
  bool* normal_state_set;
};

// The record over the six variables' work vectors (and flags) of the step's block.
RandomStreams random_streams_of(const chart::Step& step);

// A uniform draw, at least 0 and less than 1.
double rand(const chart::Step& s, const RandomStreams& r);
// A standard normal draw.
double randn(const chart::Step& s, const RandomStreams& r);

}  // namespace sensor
