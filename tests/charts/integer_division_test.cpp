// The charts' 32-bit divisions against the same divisions done in 64-bit
// arithmetic: truncation toward zero as the language divides, flooring as
// std::floor of the exact quotient, and a zero divisor stopping the step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "charts/common/integer_division.h"
#include "tests/support/command_call.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(IntegerDivision, MatchesWideArithmetic) {
  const sf_numbers n{0, 0, 0};
  const int32_t values[] = {0, 1, -1, 2, -2, 7, -7, 8, -8, 79, -79, 80, -80, kMax, kMin, kMax - 1, kMin + 1};
  for (int32_t a : values) {
    for (int32_t b : values) {
      if (b == 0 || (a == kMin && b == -1)) continue;  // the one quotient outside int32
      const int64_t wide_truncated = static_cast<int64_t>(a) / b;
      const auto wide_floored = static_cast<int64_t>(std::floor(static_cast<long double>(a) / b));
      EXPECT_EQ(chart::div_truncate(n, a, b), wide_truncated) << a << " / " << b;
      EXPECT_EQ(chart::div_floor(n, a, b), wide_floored) << a << " / " << b;
    }
  }
}

TEST(IntegerDivision, AZeroDivisorStopsTheStep) {
  const sf_numbers n{0, 0, 0};
  EXPECT_EQ(testing_support::stop_text([&] { chart::div_floor(n, 5, 0); }),
            "Simulation stopped due to divide by zero error.");
  EXPECT_EQ(testing_support::stop_text([&] { chart::div_truncate(n, -5, 0); }),
            "Simulation stopped due to divide by zero error.");
}

}  // namespace
