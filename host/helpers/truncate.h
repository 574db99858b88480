// The one way a double from outside becomes an integer: truncation toward
// zero with a defined result for every input. NaN gives 0; values beyond
// the int32 range give its nearest end.
#pragma once

#include <cmath>
#include <cstdint>

namespace host {

// std::trunc without the library call it costs on baseline x86-64: a
// double of magnitude 2^52 or more is whole already, NaN stays NaN.
inline double truncate_toward_zero(double v) {
  if (!(std::fabs(v) < 4503599627370496.0)) return v;
  return static_cast<double>(static_cast<int64_t>(v));
}

inline int32_t truncate_to_int32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Modulo 2^32 of the truncated value; NaN and infinities give 0.
inline uint32_t truncate_to_uint32_mod(double v) {
  if (!std::isfinite(v)) return 0;
  double t = std::fmod(std::trunc(v), 4294967296.0);
  if (t < 0) t += 4294967296.0;
  return static_cast<uint32_t>(t);
}

}  // namespace host
