// The kernel's square root against the C library's pow(x, 0.5), bit for
// bit: on values across the range of doubles, on roots that lie next to a
// rounding midpoint (where the processor's root and the power can differ),
// and on the values outside the positive normal range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "charts/sensor/square_root.h"
#include "tests/support/command_call.h"

namespace {

uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

void expect_power_bits(double x) {
  ASSERT_EQ(bits(sensor::square_root(x)), bits(std::pow(x, 0.5))) << "x = " << x;
}

// Doubles whose exact root lies next to the midpoint between r and the
// double above it: the square of that midpoint, rounded.
std::vector<double> next_to_midpoints(std::mt19937_64& gen, int count) {
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-400, 400);
  std::vector<double> xs;
  for (int k = 0; k < count; ++k) {
    double r = std::ldexp(mantissa(gen), exponent(gen));
    double half_ulp = (std::nextafter(r, INFINITY) - r) / 2;
    xs.push_back(std::fma(r, r, 2 * r * half_ulp));  // (r + half_ulp)^2 to within a fraction of an ulp
  }
  return xs;
}

TEST(SquareRootTest, PowerBitsAcrossTheRange) {
  std::mt19937_64 gen(16);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-1070, 1020);
  for (int k = 0; k < 300000; ++k) expect_power_bits(std::ldexp(mantissa(gen), exponent(gen)));
}

TEST(SquareRootTest, PowerBitsNextToRoundingMidpoints) {
  std::mt19937_64 gen(17);
  int differ = 0;
  for (double x : next_to_midpoints(gen, 300000)) {
    expect_power_bits(x);
    if (std::sqrt(x) != std::pow(x, 0.5)) ++differ;
  }
  EXPECT_GT(differ, 0) << "no case where the processor's root and the power differ";
}

TEST(SquareRootTest, PowerBitsOutsideThePositiveNormalRange) {
  const double values[] = {0.0,
                           -0.0,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min() / 3,
                           std::numeric_limits<double>::min(),
                           0x1p-900,
                           0x1p1000,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double x : values) expect_power_bits(x);
}

TEST(SquareRootTest, NegativeValueStopsAsThePowerDoes) {
  EXPECT_NE(testing_support::stop_text([] { sensor::square_root(-4.0); }).find("Coder:toolbox:power_domainError"),
            std::string::npos);
}

}  // namespace
