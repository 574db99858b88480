// The kernel's square root, fltpower(x, 0.5), with the bits the host's
// power gives, at about the cost of the processor's square root.
//
// The host's power is the C library's pow, whose result lies within 0.54
// units in the last place (ulp) of the exact power. The processor's square
// root r is the exact root rounded to nearest. Where the exact root lies
// within 0.45 ulp of r, every other double lies more than 0.55 ulp from it,
// so the power can only give r too. Only roots within 0.05 ulp of a
// rounding midpoint (about one in ten), and values outside the positive
// normal range, are taken through the power itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "charts/sensor/cell_geometry.h"

namespace sensor {

namespace root_detail {

constexpr double kLowest = 0x1p-900, kHighest = 0x1p1000;  // r and r's halves stay normal, r * r finite
constexpr double kSplitter = 134217729.0;                    // 2^27 + 1: halves of 26 and 27 bits

// The unit in the last place of a positive normal r.
inline double ulp(double r) {
  uint64_t bits;
  std::memcpy(&bits, &r, sizeof bits);
  bits &= 0x7ff0000000000000u;  // r's power of two
  double power;
  std::memcpy(&power, &bits, sizeof power);
  return power * 0x1p-52;
}

// x - r * r, with r split into halves whose products are exact.
inline double residual(double x, double r) {
  double c = kSplitter * r;
  double high = c - (c - r);
  double low = r - high;
  return ((x - high * high) - 2.0 * high * low) - low * low;
}

}  // namespace root_detail

// Whether the exact root of x lies within 0.45 ulp of r, the processor's
// root of x: the exact root is r + residual / (r + root), within 0.45 ulp
// of r when |residual| < 0.9 r ulp(r), up to rounding far below that margin.
inline bool root_is_clear_of_midpoints(double x, double r) {
  return std::fabs(root_detail::residual(x, r)) < 0.9 * r * root_detail::ulp(r);
}

// x to the power 0.5, bit for bit as fltpower(x, 0.5) gives it (a negative
// x stops the step there).
inline double square_root(double x) {
  if (x >= root_detail::kLowest && x <= root_detail::kHighest) {  // false for NaN
    double r = std::sqrt(x);
    if (root_is_clear_of_midpoints(x, r)) return r;
  }
  return fltpower(x, 0.5);
}

}  // namespace sensor
