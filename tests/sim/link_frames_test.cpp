// decode_capture as the library's callers use it: frames in stream order
// with their offsets and values, and figures that add up.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "sim/decoders/link_frames.h"
#include "tests/support/link_capture.h"
#include "tests/support/module_fixture.h"
#include "tests/support/telemetry.h"

namespace {

struct Seen {
  long number, step;
  int64_t offset;
  std::vector<uint64_t> values;
};

std::vector<Seen> decode(std::span<const uint8_t> bytes, sim::CaptureSummary& summary, bool flush = false) {
  std::vector<Seen> seen;
  summary = sim::decode_capture(testing_support::shared_module(), bytes, [&](const sim::CaptureFrame& f) {
    std::vector<uint64_t> v;
    for (int k = 0; k < 10; ++k) v.push_back(std::bit_cast<uint64_t>(f.values[k]));
    seen.push_back({f.number, f.step, f.offset, v});
  }, flush);
  return seen;
}

TEST(DecodeCapture, GivesEachFrameSentWithItsOffsetAndValues) {
  testing_support::LinkCapture capture = testing_support::link_capture();
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(capture.bytes.data()), capture.bytes.size());
  sim::CaptureSummary summary;
  std::vector<Seen> seen = decode(bytes, summary);
  ASSERT_EQ(seen.size(), capture.frames.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].number, static_cast<long>(i) + 1);
    EXPECT_EQ(seen[i].offset, capture.frames[i].offset);
    EXPECT_EQ(seen[i].step, testing_support::step_holding(capture.frames[i].offset + 82));
    std::vector<uint64_t> expected;
    for (double v : testing_support::telemetry(capture.frames[i].telemetry)) expected.push_back(std::bit_cast<uint64_t>(v));
    EXPECT_EQ(seen[i].values, expected) << "frame " << i;
  }
  EXPECT_EQ(summary.outcome.failure, sim::RunFailure::none);
  EXPECT_EQ(summary.frames, static_cast<long>(capture.frames.size()));
  EXPECT_EQ(summary.bytes_read, capture.bytes.size());
  EXPECT_EQ(summary.bytes_in_frames, 83 * capture.frames.size());
  EXPECT_EQ(summary.trailing_bytes, capture.trailing);
  EXPECT_FALSE(summary.trailing_flushed);
  EXPECT_EQ(summary.bytes_in_frames + summary.bytes_outside_frames + summary.trailing_bytes, summary.bytes_read);
}

// A frame cut short by the end of the capture, flushed, holds zeros of the
// padding; they are counted apart from the capture's bytes.
TEST(DecodeCapture, FlushedPaddingIsNotCountedAsBytesOfAFrame) {
  testing_support::LinkCapture capture = testing_support::link_capture();
  size_t cut = static_cast<size_t>(capture.frames[3].offset) + 3 + 40;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(capture.bytes.data()), cut);
  sim::CaptureSummary summary;
  std::vector<Seen> seen = decode(bytes, summary, true);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(summary.trailing_flushed);
  EXPECT_EQ(summary.bytes_read, cut);
  EXPECT_EQ(summary.bytes_in_frames, 3 * 83u + 43u) << "the last frame's bytes within the capture";
  EXPECT_EQ(summary.padding_in_frames, 40u);
  EXPECT_EQ(summary.bytes_in_frames + summary.bytes_outside_frames, summary.bytes_read);
}

TEST(DecodeCapture, AnEmptyCaptureHasNoFrames) {
  sim::CaptureSummary summary;
  EXPECT_TRUE(decode({}, summary).empty());
  EXPECT_EQ(summary.outcome.failure, sim::RunFailure::none);
  EXPECT_EQ(summary.bytes_read, 0u);
  EXPECT_EQ(summary.outcome.steps, 0);
}

TEST(WatchFrames, RefusesABlockThatIsNoFrameAssembler) {
  sim::Model model;
  sim::ModelBlock decoder;
  decoder.name = "decoder";
  decoder.machine = "Brimlow";
  decoder.chart = 5;
  decoder.path = "M/decoder";
  model.blocks.push_back(decoder);
  model.steps = 1;
  model.sources.push_back({"in", {{"decoder", "frameIn"}}, "", std::vector<unsigned char>(80), sim::RecordFormat::raw,
                           sim::SourceEnd::zeros});
  sim::Run run(testing_support::shared_module(), model);
  EXPECT_THROW(sim::watch_frames(run, "decoder", [](const sim::CompletedFrame&) {}), std::invalid_argument);
  EXPECT_THROW(sim::watch_frames(run, "nothing", [](const sim::CompletedFrame&) {}), std::invalid_argument);
}

}  // namespace
