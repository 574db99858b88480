// The cellular sensor through the block road and the command line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/support/module_fixture.h"
#include "tests/support/run_process.h"

using testing_support::chart_block;
using testing_support::ModuleTest;

namespace {

// The number of towers a step heard: slots whose outputs are not both 0.1.
int heard(const sim::Block& b) {
  int n = 0;
  for (int slot = 0; slot < 7; ++slot) {
    double id = *static_cast<const double*>(b.output(1 + slot));
    double ta = *static_cast<const double*>(b.output(8 + slot));
    if (!(id == 0.1 && ta == 0.1)) ++n;
  }
  return n;
}

void place(sim::Block& b, double lat, double lon, double alt) {
  const double p[3] = {lat, lon, alt};
  for (int i = 0; i < 3; ++i) std::memcpy(b.input(i), &p[i], 8);
}

class CellSensorRoad : public ModuleTest {};

TEST_F(CellSensorRoad, TwoBlocksHaveSeparateStreams) {
  sim::Block& a = engine().add_block(chart_block("Marrowfield", 2, "M/A/Sensor"));
  sim::Block& b = engine().add_block(chart_block("Marrowfield", 2, "M/B/Sensor"));
  engine().start();
  place(a, 44.72, -93.10, 400);
  place(b, 44.60, -93.20, 900);
  const int expected[] = {6, 4, 7, 5, 6};
  for (int step = 0; step < 5; ++step) {
    engine().step();
    EXPECT_EQ(heard(a), expected[step]) << step;
    EXPECT_EQ(heard(b), expected[step]) << step;
  }
}

// An input port without direct feedthrough stops the step whether it is the
// sensor's first input or one after inputs that were found. In a model
// compiled only, start registers no data addresses, so the step is the
// first to ask for the port.
TEST_F(CellSensorRoad, AnInputWithoutDirectFeedthroughStopsTheStep) {
  host::BlockSettings compile_only;
  compile_only.root_model_flags = 0x8000;  // the root model flag "compile only"
  for (int port : {0, 2}) {
    sim::BlockDesc desc = chart_block("Marrowfield", 2, "M/S/Sensor", compile_only);
    desc.inputs[static_cast<size_t>(port)].direct_feedthrough = false;
    reset_engine();
    engine().add_block(desc);
    engine().start();
    try {
      engine().step();
      ADD_FAILURE() << "the step read input port " << port;
    } catch (const sim::SimulationError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Input port " + std::to_string(port) + " of block 'M/S/Sensor' is not direct feedthrough.");
    }
  }
}

TEST(CellSensorCommand, NonFiniteInputsPassThroughTheBitExactRoad) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double inputs[][3] = {{nan, -93.0, 300}, {inf, -93.0, 300}, {44.7, -inf, 300}, {44.7, -93.0, nan}};
  std::string in(reinterpret_cast<const char*>(inputs), sizeof inputs);
  auto r = testing_support::run_process({testing_support::brimlow(), "block", "Marrowfield", "2"}, in);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), 4u * 14u * 8u);
  double first[14];
  std::memcpy(first, r.out.data(), sizeof first);
  // NaN latitude: the towers are heard in table order, their advances NaN.
  EXPECT_EQ(first[0], 5066 * 10 + 0.1);
  EXPECT_TRUE(std::isnan(first[7]));
  auto again = testing_support::run_process({testing_support::brimlow(), "block", "Marrowfield", "2"}, in);
  EXPECT_EQ(again.out, r.out) << "the same inputs give the same bits";
}

}  // namespace
