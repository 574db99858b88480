// A chart's stop in a step: fmi3Error, the chart's own text to the logger
// under "logStatusError", and then only a saved state, a reset or the free
// help the instance on.
#include <gtest/gtest.h>

#include "tests/support/fmu_unit.h"
#include "tests/support/run_process.h"

using namespace testing_support;

namespace {

constexpr const char* kOutOfBounds = "Simulation stopped due to out of bounds error.";

// Chunks that leave 118 bytes carried in the assembler's buffer (a chunk
// ending in 171 171 keeps them, a chunk of 170s completes the header and
// carries two more), then one that overruns the buffer's 200 bytes.
std::string growth_to_118() {
  std::string s;
  for (int k = 0; k < 59; ++k) s += std::string(81, '\0') + "\xab\xab" + std::string(83, '\xaa');
  return s;
}
std::string overrun() {
  std::string s;
  for (int m = 1; m <= 83; ++m) s += static_cast<char>(m);
  return s;
}

TEST(UnitStop, AChartsStopIsAnErrorWithTheChartsTextAndTheInstanceRecoversFromASavedState) {
  std::string stream = growth_to_118() + overrun();
  ProcessResult block = run_process({brimlow(), "block", "Brimlow", "6"}, stream);
  ASSERT_EQ(block.status, 1);
  ASSERT_NE(block.err.find(kOutOfBounds), std::string::npos) << "the block road stops on the same stream";

  ScratchFolder folder;
  UnitBinary binary(export_unit(folder, "assembler", {"Brimlow", "6"}));
  UnitInstance unit(binary);
  unit.initialise();
  size_t steps = stream.size() / 83 - 1;
  std::vector<uint8_t> before;  // 116 bytes carried: room for one more chunk
  for (size_t k = 0; k < steps; ++k) {
    if (k == steps - 1) before = unit.saved_state();
    unit.set_inputs(stream, 83 * k);
    ASSERT_EQ(unit.step(static_cast<double>(k), 1), fmi3OK);
  }
  unit.set_inputs(stream, 83 * steps);
  unit.log.clear();
  EXPECT_EQ(unit.step(static_cast<double>(steps), 1), fmi3Error);
  ASSERT_EQ(unit.log.size(), 1u);
  EXPECT_EQ(unit.log[0].status, fmi3Error);
  EXPECT_EQ(unit.log[0].category, "logStatusError");
  EXPECT_EQ(unit.log[0].message, kOutOfBounds);

  // In the error state: no step, but the values can still be read.
  EXPECT_EQ(unit.step(static_cast<double>(steps), 1), fmi3Error);
  EXPECT_NE(unit.log.back().message.find("fmi3DoStep: not allowed in an error state"), std::string::npos)
      << unit.log.back().message;
  std::string out;
  EXPECT_NO_THROW(unit.append_outputs(out));

  // Back to the state one chunk earlier: an idle chunk fits and steps.
  ASSERT_EQ(unit.restore(before), fmi3OK) << unit.log.back().message;
  unit.set_inputs(std::string(83, '\0'));
  EXPECT_EQ(unit.step(static_cast<double>(steps - 1), 1), fmi3OK) << unit.log.back().message;

  // A reset starts the blocks anew.
  EXPECT_EQ(FMI(binary, fmi3Reset)(unit.handle()), fmi3OK);
  unit.initialise();
  unit.set_inputs(stream, 0);
  EXPECT_EQ(unit.step(0, 1), fmi3OK);
}

}  // namespace
