// A communication step is a whole number of sample times, each an output
// step with the inputs held; any other step size, or a step from another
// point than the unit's time, is refused and named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "tests/support/fmu_unit.h"

using namespace testing_support;

namespace {

// Steps an assembler unit with a sample time of 0.1 by various sizes and from various points, and
// checks its outputs, its time and its messages. The instance's time links the tests: an accepted
// step moves it on, a refused one leaves it, and the next step has to start there. For steps of
// three sample times, the recorded input from capture() also goes through the block road, whose
// output serves as the reference.
std::string capture() {
  std::ifstream in(std::string(BRIMLOW_SOURCE_DIR) + "/models/capture.bin", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  // Keeps whole chunks only: 200 bytes would be cut to 166.
  return s.str().substr(0, s.str().size() / 83 * 83);
}

class UnitSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_ = std::make_unique<UnpackedUnit>(export_unit(folder_, "assembler", {"Brimlow", "6", "--sample-time", "0.1"}));
    binary_ = std::make_unique<UnitBinary>(*unit_);
  }
  ScratchFolder folder_;
  std::unique_ptr<UnpackedUnit> unit_;
  std::unique_ptr<UnitBinary> binary_;
};

// The assembler carries bytes between steps, so three steps over one held
// chunk differ from one: the block road over each chunk three times is the
// reference.
TEST_F(UnitSteps, AStepOfThreeSampleTimesRunsThreeOutputStepsWithTheInputsHeld) {
  std::string chunks = capture(), tripled, got;
  for (size_t at = 0; at < chunks.size(); at += 83)
    for (int k = 0; k < 3; ++k) tripled += chunks.substr(at, 83);
  std::string every = block_output("Brimlow", "6", tripled), expected;
  // The unit's outputs are read once after three inner steps, so only the third 80-byte record of
  // each group counts: bytes 160 to 239, then 400 to 479.
  for (size_t at = 2 * 80; at < every.size(); at += 3 * 80) expected += every.substr(at, 80);

  UnitInstance unit(*binary_);
  unit.initialise();
  double t = 0;
  // Adding 0.3 repeatedly gathers rounding error, so the unit must accept a point that may differ
  // slightly from its own time.
  for (size_t at = 0; at < chunks.size(); at += 83, t += 0.3) {
    unit.set_inputs(chunks, at);
    ASSERT_EQ(unit.step(t, 0.3), fmi3OK) << unit.log.back().message;
    unit.append_outputs(got);
  }
  EXPECT_EQ(got, expected);
  fmi3ValueReference time = 0;
  double now = -1;
  ASSERT_EQ(FMI(*binary_, fmi3GetFloat64)(unit.handle(), &time, 1, &now, 1), fmi3OK);
  EXPECT_NEAR(now, 0.3 * static_cast<double>(chunks.size() / 83), 1e-12);
}

TEST_F(UnitSteps, StepSizesThatAreNoWholeMultipleAreRefusedByName) {
  // The two sizes just above 0.1 bracket the tolerance: a relative error of 5e-10 passes and 5e-9
  // does not. Zero is refused as well, although it is arithmetically a multiple.
  struct Case {
    double size;
    bool accepted;
  } cases[] = {{0.1, true},          {0.2, true},          {0.1 * (1 + 5e-10), true}, {0.15, false},
               {0.1 * (1 + 5e-9), false}, {0.05, false}, {0, false},               {-0.1, false},
               {std::numeric_limits<double>::quiet_NaN(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Each case gets a new instance, because an accepted step would move the time away from 0,
    // where the next case starts.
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
    const std::string& m = unit.log[0].message;
    size_t at = m.find("step size ");
    ASSERT_NE(at, std::string::npos) << m;
    // NaN is unequal even to itself, so the comparison would fail however well the message names
    // it.
    if (!std::isnan(c.size)) {
      // Skips the ten characters of "step size " and reads the number back. It must be the exact
      // double, so a message that rounded 0.1 * (1 + 5e-9) to 0.1 would fail.
      EXPECT_EQ(std::strtod(m.c_str() + at + 10, nullptr), c.size) << m;
    }
    fmi3ValueReference time = 0;
    // Starts at -1 so that a read that wrote nothing cannot pass for time 0.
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
  // The same instance steps from its true time, so the refusal did not put it in an error state.
  EXPECT_EQ(unit.step(2.0, 0.1), fmi3OK);
}

TEST_F(UnitSteps, AStepBeforeInitialisationIsRefused) {
  UnitInstance unit(*binary_);
  ASSERT_NE(unit.handle(), nullptr);
  EXPECT_EQ(unit.step(0, 0.1), fmi3Error);
  EXPECT_EQ(unit.log.back().message, "fmi3DoStep: not allowed in Instantiated; it is allowed in Step Mode");
}

}  // namespace
