// A position into one of the sensor's arrays: whole and within the array it
// gives the element's offset; a fraction is reported and truncated; outside
// the array, or NaN, the step stops, whether the position is a double or a
// loop's counter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "charts/sensor/array_position.h"
#include "host/runtime/runtime_state.h"
#include "tests/support/command_call.h"

namespace {

using testing_support::stop_text;

// Positions count from one, so 1 to 7 are valid and give offsets 0 to 6.
constexpr int32_t kLast = 7;
constexpr const char* kOutOfBounds = "Simulation stopped due to out of bounds error.";

// Registers a debug machine for each test and starts with an empty report list, so the reports a
// test reads are its own.
class ArrayPosition : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = sf_debug_initialize_machine("ArrayPositionTest", "sfun", 1, 1, 0, 0, 0);
    step_.n = sf_numbers{machine_, 1, 1};
    host::runtime().checks_on = true;
    host::runtime().reports.clear();
  }
  void TearDown() override {
    auto& rt = host::runtime();
    // The runtime outlives the fixture, so the machine registered in SetUp is taken out again;
    // other registrations stay.
    std::erase_if(rt.machines, [this](const host::MachineRegistration& m) { return m.number == machine_; });
    rt.reports.clear();
  }
  // Kinds stay in the order they were reported, so comparing them checks the order too.
  std::vector<std::string> report_kinds() const {
    std::vector<std::string> kinds;
    for (const host::RuntimeReport& r : host::runtime().reports) kinds.push_back(r.kind);
    return kinds;
  }

  uint32_t machine_ = 0;
  int32_t event_ = -1;
  // The block pointer is null: the position checks work without a block.
  chart::Step step_{nullptr, sf_numbers{0, 0, 0}, 0, &event_};
};

// Truncation comes before the bounds decide: 7.5 is reported, becomes 7 and gives offset 6, while
// 0.5 is reported, becomes 0 and stops. Infinity counts as whole and gets the bounds report alone;
// NaN gets both.
TEST_F(ArrayPosition, DoublePositions) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double position;
    int32_t offset;  // when it does not stop
    bool stops;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {"first", 1, 0, false, {}},
      {"last", 7, 6, false, {}},
      {"fraction", 2.5, 1, false, {"non_integer_error"}},
      {"fraction beyond the last", 7.5, 6, false, {"non_integer_error"}},
      {"zero", 0, 0, true, {"out_of_bounds_error"}},
      {"negative zero", -0.0, 0, true, {"out_of_bounds_error"}},
      {"fraction below the first", 0.5, 0, true, {"non_integer_error", "out_of_bounds_error"}},
      {"one beyond", 8, 0, true, {"out_of_bounds_error"}},
      {"beyond every int", 1e300, 0, true, {"out_of_bounds_error"}},
      {"infinity", inf, 0, true, {"out_of_bounds_error"}},
      {"NaN", nan, 0, true, {"non_integer_error", "out_of_bounds_error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reports pile up in the runtime, so each case clears those of the one before.
    host::runtime().reports.clear();
    if (c.stops) {
      EXPECT_EQ(stop_text([&] { sensor::at(step_, "CellIDs", c.position, kLast, "i"); }), kOutOfBounds);
    } else {
      EXPECT_EQ(sensor::at(step_, "CellIDs", c.position, kLast, "i"), c.offset);
    }
    EXPECT_EQ(report_kinds(), c.reports);
  }
}

// An integer has no fraction and no NaN, so the bounds report is the only one expected. The two
// extremes are there because INT32_MIN - 1 and INT32_MAX + 1 would overflow a signed int.
TEST_F(ArrayPosition, CounterPositions) {
  struct Case {
    int32_t position;
    bool stops;
  };
  const Case cases[] = {{1, false}, {7, false}, {0, true}, {8, true}, {-1, true}, {INT32_MIN, true}, {INT32_MAX, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    host::runtime().reports.clear();
    if (c.stops) {
      EXPECT_EQ(stop_text([&] { sensor::at_counter(step_, "TAs", c.position, kLast, "i"); }), kOutOfBounds);
      EXPECT_EQ(report_kinds(), std::vector<std::string>{"out_of_bounds_error"});
    } else {
      EXPECT_EQ(sensor::at_counter(step_, "TAs", c.position, kLast, "i"), c.position - 1);
      EXPECT_TRUE(report_kinds().empty());
    }
  }
}

}  // namespace
