/*
 * Every draw goes through one 32-bit state advance, so a normal draw uses two states per try.
 */
#include "charts/sensor/mcg16807.h"

#include "scalar_math.h"
#include "sf_runtime.h"

namespace sensor {

uint32_t mcg16807_next(uint32_t state) {
  uint32_t hi = state / 127773u;
  uint32_t lo = state - hi * 127773u;
  uint32_t t1 = 16807u * lo;
  uint32_t t2 = 2836u * hi;
  // The difference may wrap below zero, and adding the modulus brings it back: state 127773 gives
  // hi 1 and lo 0, so 0 - 2836 + 2147483647 = 2147480811.
  return t1 >= t2 ? t1 - t2 : t1 - t2 + 2147483647u;
}

double mcg16807(uint32_t* state) {
  *state = mcg16807_next(*state);
  return *state * 4.656612875245797e-10;
}

double mcg16807_normal(uint32_t* state) {
  if (mcg16807_next(*state) == 0u) {
    sf_error_stop("The mcg16807 random state %u is invalid: the generator would stay at 0 and the normal "
                  "draw would never end. A valid state lies in 1 to 2147483646.",
                  *state);
  }
  double x, s;
  do {
    double u1 = mcg16807(state);
    double u2 = mcg16807(state);
    x = 2.0 * u1 - 1.0;
    double y = 2.0 * u2 - 1.0;
    s = y * y + x * x;
  } while (!(s <= 1.0));
  return x * muDoubleScalarSqrt(-2.0 * muDoubleScalarLog(s) / s);
}

}  // namespace sensor
