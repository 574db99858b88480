// A step of a model of every chart (the assembler feeding the decoder, the
// encoder, the sensor) allocates nothing once the model runs, while frames
// complete and the sensor draws its towers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/alloc_counter.h"
#include "tests/support/module_fixture.h"

namespace {

using testing_support::chart_block;

class ModelStepAllocation : public testing_support::ModuleTest {};

TEST_F(ModelStepAllocation, AStepOfEveryChartTogetherAllocatesNothing) {
  sim::Block& assembler = engine().add_block(chart_block("Brimlow", 6, "M/Link/Assembler"));
  sim::Block& decoder = engine().add_block(chart_block("Brimlow", 5, "M/Link/Decoder"));
  sim::Block& encoder = engine().add_block(chart_block("Brimlow", 7, "M/Link/Encoder"));
  sim::Block& sensor = engine().add_block(chart_block("Marrowfield", 2, "M/Navigation/Sensor"));
  engine().connect(assembler, 1, decoder, 0);
  engine().start();
  // One frame per 83-byte chunk: the header, then 80 payload bytes.
  std::vector<uint8_t> chunk(83, 7);
  chunk[0] = 171, chunk[1] = 171, chunk[2] = 170;
  std::memcpy(assembler.input(0), chunk.data(), chunk.size());
  std::vector<double> values(33, 1.5);
  std::memcpy(encoder.input(0), values.data(), encoder.input_bytes(0));
  const double place[3] = {44.7, -93.1, 400};
  for (int p = 0; p < 3; ++p) std::memcpy(sensor.input(p), &place[p], sizeof place[p]);
  for (int k = 0; k < 3; ++k) engine().step();
  double first_value;
  std::memcpy(&first_value, decoder.output(1), sizeof first_value);
  EXPECT_NE(first_value, 0.0) << "frames reach the decoder";

  testing_support::AllocationCount count;
  size_t live = host_live_arrays();
  for (int k = 0; k < 100; ++k) engine().step();
  EXPECT_EQ(count.count(), 0u);
  EXPECT_EQ(host_live_arrays(), live);
}

}  // namespace
