// A communication step is a whole number of sample times, each an output
// step with the inputs held; any other step size, or a step from another
// point than the unit's time, is refused and named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/support/fmu_unit.h"

using namespace testing_support;

namespace {

// Chart 7 reverses each value's bytes: an easy output to predict by hand.
double reversed(double v) {
  unsigned char b[8], r[8];
  std::memcpy(b, &v, 8);
  for (int i = 0; i < 8; ++i) r[i] = b[7 - i];
  double out;
  std::memcpy(&out, r, 8);
  return out;
}

class UnitSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_ = std::make_unique<UnpackedUnit>(export_unit(folder_, "encoder", {"Brimlow", "7", "--sample-time", "0.1"}));
    binary_ = std::make_unique<UnitBinary>(*unit_);
  }
  ScratchFolder folder_;
  std::unique_ptr<UnpackedUnit> unit_;
  std::unique_ptr<UnitBinary> binary_;
};

TEST_F(UnitSteps, AStepOfThreeSampleTimesRunsThreeOutputStepsWithTheInputsHeld) {
  UnitInstance unit(*binary_);
  unit.initialise();
  std::vector<double> in(33);
  for (int i = 0; i < 33; ++i) in[static_cast<size_t>(i)] = 1.5 * i - 7;
  fmi3ValueReference input = 1, output = 2, time = 0;
  ASSERT_EQ(FMI(*binary_, fmi3SetFloat64)(unit.handle(), &input, 1, in.data(), 33), fmi3OK);
  ASSERT_EQ(unit.step(0, 0.3), fmi3OK) << unit.log.back().message;
  std::vector<double> out(33);
  double t = -1;
  ASSERT_EQ(FMI(*binary_, fmi3GetFloat64)(unit.handle(), &output, 1, out.data(), 33), fmi3OK);
  ASSERT_EQ(FMI(*binary_, fmi3GetFloat64)(unit.handle(), &time, 1, &t, 1), fmi3OK);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], reversed(in[static_cast<size_t>(i)])) << i;
  EXPECT_DOUBLE_EQ(t, 0.3);
  // Two steps of one sample time from where the last one ended.
  EXPECT_EQ(unit.step(t, 0.1), fmi3OK);
  EXPECT_EQ(unit.step(0.4, 0.1), fmi3OK);
  ASSERT_EQ(FMI(*binary_, fmi3GetFloat64)(unit.handle(), &time, 1, &t, 1), fmi3OK);
  EXPECT_DOUBLE_EQ(t, 0.5);
}

TEST_F(UnitSteps, StepSizesThatAreNoWholeMultipleAreRefusedByName) {
  struct Case {
    double size;
    bool accepted;
  } cases[] = {{0.1, true},          {0.2, true},          {0.1 * (1 + 5e-10), true}, {0.15, false},
               {0.1 * (1 + 5e-9), false}, {0.05, false}, {0, false},               {-0.1, false},
               {std::numeric_limits<double>::quiet_NaN(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    UnitInstance unit(*binary_);
    unit.initialise();
    unit.log.clear();
    fmi3Status s = unit.step(0, c.size);
    if (c.accepted) {
      EXPECT_EQ(s, fmi3OK);
      EXPECT_TRUE(unit.log.empty());
      continue;
    }
    EXPECT_EQ(s, fmi3Error);
    ASSERT_EQ(unit.log.size(), 1u);
    EXPECT_EQ(unit.log[0].category, "logStatusError");
    EXPECT_NE(unit.log[0].message.find("is not a whole multiple of the sample time 0.1"), std::string::npos)
        << unit.log[0].message;
    char size[32];
    std::snprintf(size, sizeof size, "%.17g", c.size);
    EXPECT_EQ(std::strtod(unit.log[0].message.substr(unit.log[0].message.find("step size ") + 10).c_str(), nullptr) == c.size ||
                  std::isnan(c.size),
              true)
        << unit.log[0].message << " does not name " << size;
    fmi3ValueReference time = 0;
    double t = -1;
    FMI(*binary_, fmi3GetFloat64)(unit.handle(), &time, 1, &t, 1);
    EXPECT_EQ(t, 0) << "a refused step does not move the unit's time";
  }
}

TEST_F(UnitSteps, AStepFromAnotherPointThanTheUnitsTimeIsRefused) {
  UnitInstance unit(*binary_);
  unit.initialise(2.0);
  EXPECT_EQ(unit.step(0, 0.1), fmi3Error);
  EXPECT_EQ(unit.log.back().message, "fmi3DoStep: the communication point 0 is not the unit's time 2");
  EXPECT_EQ(unit.step(2.0, 0.1), fmi3OK);
}

TEST_F(UnitSteps, AStepBeforeInitialisationIsRefused) {
  UnitInstance unit(*binary_);
  ASSERT_NE(unit.handle(), nullptr);
  EXPECT_EQ(unit.step(0, 0.1), fmi3Error);
  EXPECT_EQ(unit.log.back().message, "fmi3DoStep: not allowed in Instantiated; it is allowed in Step Mode");
}

}  // namespace
