// The sensor's warning comes once a run, on the first step where every
// tower heard is beyond timing advance 63, and names that step and its
// position; a step that hears nothing, a near tower, a timing advance of
// exactly 63 or one that is not a number is not far.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "sim/decoders/sensor_warning.h"

namespace {

sim::SensorStep heard(std::vector<double> timing_advances) {
  sim::SensorStep s{44.7, 93.1, 300, {}};
  for (double ta : timing_advances) s.reading.towers[static_cast<size_t>(s.reading.heard++)] = {5066, ta};
  return s;
}

struct FarCase {
  const char* name;
  sim::SensorStep step;
  bool far;
};

TEST(SensorWarning, OnlyAStepWhoseEveryTowerIsBeyond63IsFar) {
  const double nan = std::nan("");
  const FarCase cases[] = {
      {"nothing heard", heard({}), false},
      {"one near tower", heard({10}), false},
      {"exactly 63", heard({63}), false},
      {"one near among far", heard({64, 70, 12}), false},
      {"a timing advance not a number", heard({nan}), false},
      {"one far tower", heard({64}), true},
      {"seven far towers", heard({64, 65, 66, 67, 68, 69, 70}), true},
  };
  for (const FarCase& c : cases) {
    sim::FarFromTowersOnce far;
    EXPECT_EQ(far.after(1, c.step).has_value(), c.far) << c.name;
  }
}

TEST(SensorWarning, TheFirstFarStepWarnsAndNoOtherDoes) {
  sim::FarFromTowersOnce far;
  EXPECT_EQ(far.after(1, heard({10, 12})), std::nullopt);
  sim::SensorStep away = heard({64, 70});
  away.lat = -12.5;
  away.lon = 0.25;
  EXPECT_EQ(far.after(2, away),
            "step 2: every tower heard is farther than 35 km (a timing advance beyond 63): the position "
            "(-12.5,0.25) is far outside the tower area; is its longitude missing its sign?");
  EXPECT_EQ(far.after(3, heard({80})), std::nullopt);
  EXPECT_EQ(far.after(4, heard({10})), std::nullopt);
  EXPECT_EQ(far.after(5, heard({90})), std::nullopt);
}

}  // namespace
