// A source whose records run out with bytes left over: "pad" steps them,
// padded with zeros, once more, and says so.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sim/run.h"
#include "tests/support/module_fixture.h"

namespace {

sim::Model decoder_model(std::vector<unsigned char> data, sim::SourceEnd end) {
  sim::Model model;
  sim::ModelBlock decoder;
  decoder.name = "decoder";
  decoder.path = "M/decoder";
  decoder.machine = "Brimlow";
  decoder.chart = 5;
  model.blocks.push_back(decoder);
  model.sources.push_back({"frames", {{"decoder", "frameIn"}}, "", std::move(data), sim::RecordFormat::raw, end});
  model.sinks.push_back({"values", {{"decoder", "frameOut"}}, "", sim::RecordFormat::raw});
  return model;
}

TEST(SourceEnd, PadStepsTheBytesLeftPaddedWithZeros) {
  std::vector<unsigned char> data(2 * 80, 0);
  data.insert(data.end(), {0x3f, 0xf0, 0, 0, 0, 0, 0, 0, 0x40});  // 1.0, then the first byte of 2.0
  for (sim::SourceEnd end : {sim::SourceEnd::stop, sim::SourceEnd::pad}) {
    sim::Run run(testing_support::shared_module(), decoder_model(data, end));
    sim::RunOutcome outcome = sim::run_to_end(run);
    ASSERT_EQ(outcome.failure, sim::RunFailure::none);
    EXPECT_EQ(run.trailing_bytes("frames"), 9u);
    ASSERT_EQ(outcome.warnings.size(), 1u);
    if (end == sim::SourceEnd::stop) {
      EXPECT_EQ(outcome.steps, 2);
      EXPECT_EQ(outcome.warnings[0], "ignored 9 bytes at the end of the input that do not fill a step of 80 bytes");
      continue;
    }
    EXPECT_EQ(outcome.steps, 3);
    EXPECT_EQ(outcome.warnings[0], "padded the last 9 bytes of the input with zeros to fill a step of 80 bytes");
    const std::vector<unsigned char>& values = run.sink_data("values");
    ASSERT_EQ(values.size(), 3u * 80u);
    double last[10];
    std::memcpy(last, values.data() + 160, sizeof last);
    EXPECT_EQ(last[0], 1.0);
    EXPECT_EQ(last[1], 2.0) << "40 00 ... 00 is 2.0";
    for (int v = 2; v < 10; ++v) EXPECT_EQ(last[v], 0.0);
  }
}

// "hold" gives the last whole record again; the bytes left that do not
// fill one are no part of it.
TEST(SourceEnd, HoldRepeatsTheLastWholeRecordNotTheBytesLeft) {
  std::vector<unsigned char> data(80, 0);
  data[0] = 0x3f, data[1] = 0xf0;                  // 1.0, then nine zero values
  data.insert(data.end(), {0x40, 0, 0, 0, 0, 0, 0, 0, 0x40});  // 2.0 and a byte: no whole record
  sim::Model model = decoder_model(data, sim::SourceEnd::hold);
  model.steps = 3;
  sim::Run run(testing_support::shared_module(), model);
  sim::RunOutcome outcome = sim::run_to_end(run);
  ASSERT_EQ(outcome.failure, sim::RunFailure::none);
  EXPECT_EQ(outcome.steps, 3);
  const std::vector<unsigned char>& values = run.sink_data("values");
  ASSERT_EQ(values.size(), 3u * 80u);
  for (int step = 0; step < 3; ++step) {
    double v[10];
    std::memcpy(v, values.data() + step * 80, sizeof v);
    EXPECT_EQ(v[0], 1.0) << "step " << step + 1;
    for (int k = 1; k < 10; ++k) EXPECT_EQ(v[k], 0.0) << "step " << step + 1 << ", value " << k + 1;
  }
}

}  // namespace
