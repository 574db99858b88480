// 32-bit signed divisions as compiled chart code performs them. A zero
// divisor goes to the run-time's divide-by-zero report, which stops the
// step; should a run-time let the step carry on, the quotient is the
// largest value of the dividend's sign. The one quotient beyond the int32
// range, INT32_MIN divided by -1, comes back as INT32_MIN; no chart
// divides so (their divisors are steps of 1 and -1 and the value size 8,
// their dividends positions within a frame).
#pragma once

#include <cstdint>

#include "sf_runtime.h"

namespace chart {

inline int32_t divide_by_zero_result(const sf_numbers& n, int32_t numerator) {
  sf_divide_by_zero_report(&n);
  return numerator >= 0 ? INT32_MAX : INT32_MIN;
}

inline uint32_t magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// The quotient of the magnitudes, negated when exactly one operand is
// negative. With `round_up`, a negative quotient that leaves a remainder
// grows by one in magnitude, so that it rounds toward minus infinity.
// Divisors of 1 and -1, the common steps, skip the division.
inline int32_t signed_quotient(int32_t numerator, int32_t denominator, bool round_up) {
  uint32_t a = magnitude(numerator), b = magnitude(denominator);
  uint32_t q = b == 1 ? a : a / b;
  bool negative = (numerator < 0) != (denominator < 0);
  if (round_up && negative && b != 1 && a % b != 0) ++q;
  return negative ? static_cast<int32_t>(0u - q) : static_cast<int32_t>(q);
}

// Rounds toward zero.
inline int32_t div_truncate(const sf_numbers& n, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return divide_by_zero_result(n, numerator);
  return signed_quotient(numerator, denominator, false);
}

// Rounds toward minus infinity.
inline int32_t div_floor(const sf_numbers& n, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return divide_by_zero_result(n, numerator);
  return signed_quotient(numerator, denominator, true);
}

}  // namespace chart
