// 32-bit signed divisions as compiled chart code performs them: a zero
// divisor is reported first and, when the report returns, gives the
// largest value of the dividend's sign.
#pragma once

#include <cstdint>

#include "host/runtime/sf_runtime.h"

namespace chart {

inline int32_t divide_by_zero_result(const sf_numbers& n, int32_t numerator) {
  sf_divide_by_zero_report(&n);
  return numerator >= 0 ? INT32_MAX : INT32_MIN;
}

// Rounds toward zero.
inline int32_t div_truncate(const sf_numbers& n, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return divide_by_zero_result(n, numerator);
  uint32_t a = numerator < 0 ? 0u - static_cast<uint32_t>(numerator) : static_cast<uint32_t>(numerator);
  uint32_t b = denominator < 0 ? 0u - static_cast<uint32_t>(denominator) : static_cast<uint32_t>(denominator);
  uint32_t q = a / b;
  bool negative = (numerator < 0) != (denominator < 0);
  return negative ? static_cast<int32_t>(0u - q) : static_cast<int32_t>(q);
}

// Rounds toward minus infinity.
inline int32_t div_floor(const sf_numbers& n, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return divide_by_zero_result(n, numerator);
  uint32_t a = numerator < 0 ? 0u - static_cast<uint32_t>(numerator) : static_cast<uint32_t>(numerator);
  uint32_t b = denominator < 0 ? 0u - static_cast<uint32_t>(denominator) : static_cast<uint32_t>(denominator);
  uint32_t q = a / b;
  bool negative = (numerator < 0) != (denominator < 0);
  if (negative && a % b != 0) ++q;
  return negative ? static_cast<int32_t>(0u - q) : static_cast<int32_t>(q);
}

}  // namespace chart
