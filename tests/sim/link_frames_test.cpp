// decode_capture as the library's callers use it: frames in stream order
// with their offsets and values, and figures that add up; bytes in memory,
// read where they lie, decode as a stream of the same bytes does.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "sim/decoders/link_frames.h"
#include "tests/support/link_capture.h"
#include "tests/support/module_fixture.h"
#include "tests/support/telemetry.h"

namespace {

// A copy of one frame that outlives the callback. Values are kept as bit patterns, so the
// defaulted comparison treats a NaN as equal to the same NaN and tells -0 from 0, which comparing
// doubles would not.
struct Seen {
  long number, step;
  int64_t offset;
  std::vector<uint64_t> values;
  bool operator==(const Seen&) const = default;
};

// Decodes bytes in memory through the span overload. The frames come back as the result, the run's
// figures through summary, which is overwritten.
std::vector<Seen> decode(std::span<const uint8_t> bytes, sim::CaptureSummary& summary, bool flush = false) {
  std::vector<Seen> seen;
  summary = sim::decode_capture(testing_support::shared_module(), bytes, [&](const sim::CaptureFrame& f) {
    std::vector<uint64_t> v;
    // A frame carries ten doubles, the 80 payload bytes after its 3 header bytes.
    for (int k = 0; k < 10; ++k) v.push_back(std::bit_cast<uint64_t>(f.values[k]));
    seen.push_back({f.number, f.step, f.offset, v});
  }, flush);
  return seen;
}

// The same bytes through a stream over them, named as decode_capture names
// bytes in memory.
std::vector<Seen> decode_stream(std::span<const uint8_t> bytes, sim::CaptureSummary& summary, bool flush) {
  static unsigned char nothing = 0;
  // An empty span may have a null address, and fmemopen given null makes a buffer of its own, so a
  // static byte stands in. Casting const away is harmless because the stream is opened for reading
  // only.
  void* at = bytes.empty() ? &nothing : const_cast<uint8_t*>(bytes.data());
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(fmemopen(at, bytes.size(), "rb"), std::fclose);
  EXPECT_TRUE(in);
  std::vector<Seen> seen;
  // The callback and the copying match those of decode, so a difference between the two results
  // comes from how the bytes were read.
  summary = sim::decode_capture(testing_support::shared_module(), in.get(), "the capture",
                                [&](const sim::CaptureFrame& f) {
                                  std::vector<uint64_t> v;
                                  for (int k = 0; k < 10; ++k) v.push_back(std::bit_cast<uint64_t>(f.values[k]));
                                  seen.push_back({f.number, f.step, f.offset, v});
                                },
                                flush);
  return seen;
}

TEST(DecodeCapture, GivesEachFrameSentWithItsOffsetAndValues) {
  testing_support::LinkCapture capture = testing_support::link_capture();
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(capture.bytes.data()), capture.bytes.size());
  sim::CaptureSummary summary;
  std::vector<Seen> seen = decode(bytes, summary);
  ASSERT_EQ(seen.size(), capture.frames.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    // Frames are numbered from 1, while the vectors count from 0.
    EXPECT_EQ(seen[i].number, static_cast<long>(i) + 1);
    EXPECT_EQ(seen[i].offset, capture.frames[i].offset);
    // A frame is 83 bytes, so offset + 82 is its last byte. The frame is expected at the step
    // whose chunk holds that byte, not the one where its header begins.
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
  // Each byte read is counted once: in a frame, outside the frames, or trailing after them.
  EXPECT_EQ(summary.bytes_in_frames + summary.bytes_outside_frames + summary.trailing_bytes, summary.bytes_read);
}

// A frame cut short by the end of the capture, flushed, holds zeros of the
// padding; they are counted apart from the capture's bytes.
TEST(DecodeCapture, FlushedPaddingIsNotCountedAsBytesOfAFrame) {
  testing_support::LinkCapture capture = testing_support::link_capture();
  // Keeps three whole frames and, of the fourth, its 3 header bytes and 40 of its 80 payload
  // bytes. The flush has to supply the other 40.
  size_t cut = static_cast<size_t>(capture.frames[3].offset) + 3 + 40;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(capture.bytes.data()), cut);
  sim::CaptureSummary summary;
  std::vector<Seen> seen = decode(bytes, summary, true);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(summary.trailing_flushed);
  EXPECT_EQ(summary.bytes_read, cut);
  // That is 249 + 43 = 292 bytes; counting the fourth frame whole would give 332, 40 more than the
  // capture gave it.
  EXPECT_EQ(summary.bytes_in_frames, 3 * 83u + 43u) << "the last frame's bytes within the capture";
  EXPECT_EQ(summary.padding_in_frames, 40u);
  EXPECT_EQ(summary.bytes_in_frames + summary.bytes_outside_frames, summary.bytes_read);
}

TEST(DecodeCapture, AnEmptyCaptureHasNoFrames) {
  sim::CaptureSummary summary;
  // The result is checked first because this call also fills the summary read below.
  EXPECT_TRUE(decode({}, summary).empty());
  EXPECT_EQ(summary.outcome.failure, sim::RunFailure::none);
  EXPECT_EQ(summary.bytes_read, 0u);
  EXPECT_EQ(summary.outcome.steps, 0);
}

// Read in place, a capture longer than a stream's block, one cut in a
// frame (flushed or not), and one whose assembler stops give the frames,
// figures and messages of a stream of the same bytes.
TEST(DecodeCapture, BytesInMemoryDecodeAsAStreamOfThemDoes) {
  testing_support::LinkCapture capture = testing_support::link_capture();
  std::vector<uint8_t> whole(capture.bytes.begin(), capture.bytes.end());
  // Then, from a chunk's start, chunks that grow the assembler's carried bytes until it stops.
  std::vector<uint8_t> stops = whole;
  // Rounds the length up to a multiple of 83 with zeros, so that what follows starts on a chunk
  // boundary: 100 bytes would become 182 / 83 * 83 = 166.
  stops.resize((stops.size() + 82) / 83 * 83, 0);
  for (int pair = 0; pair < 60; ++pair) {
    // Each pass adds two whole chunks, 166 bytes. The first ends in 0xAB 0xAB and the second
    // begins with 0xAA, so the three header bytes lie across the boundary. A change in these
    // counts would shift every later pass off the chunks.
    stops.insert(stops.end(), 81, 0);
    stops.insert(stops.end(), {0xAB, 0xAB});
    stops.insert(stops.end(), 83, 0xAA);
  }
  std::vector<uint8_t> long_one;
  while (long_one.size() < 3 * (size_t{1} << 20)) long_one.insert(long_one.end(), whole.begin(), whole.end());
  // Drops the last 41 bytes, so the input stops partway through the last copy of the capture and
  // still holds nearly 3 MiB.
  long_one.resize(long_one.size() - 41);
  // The same cut as in the padding test: 3 header bytes and 40 payload bytes of the fourth frame.
  size_t cut = static_cast<size_t>(capture.frames[3].offset) + 43;
  struct Case {
    const char* name;
    // A view into whole, stops or long_one; these vectors must not grow or shrink once the table
    // is made.
    std::span<const uint8_t> bytes;
    bool flush;
    // Whether the run is expected to end in a failure.
    bool stop;
  } cases[] = {{"longer than a block", long_one, false, false},
               {"cut in a frame", std::span<const uint8_t>(whole).first(cut), false, false},
               {"cut in a frame, flushed", std::span<const uint8_t>(whole).first(cut), true, false},
               {"a stop", stops, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::CaptureSummary in_place, streamed;
    std::vector<Seen> seen = decode(c.bytes, in_place, c.flush);
    // Also fills streamed, so this line must come before the comparisons of the figures.
    EXPECT_TRUE(seen == decode_stream(c.bytes, streamed, c.flush));
    // Two empty results would be equal too, so each case must yield at least one frame, even the
    // one that stops.
    EXPECT_FALSE(seen.empty());
    // Pins the outcome itself; the later comparison with the stream would also hold if both runs
    // failed, or neither did.
    EXPECT_EQ(in_place.outcome.failure != sim::RunFailure::none, c.stop);
    EXPECT_EQ(in_place.frames, streamed.frames);
    EXPECT_EQ(in_place.bytes_read, streamed.bytes_read);
    EXPECT_EQ(in_place.bytes_in_frames, streamed.bytes_in_frames);
    EXPECT_EQ(in_place.bytes_outside_frames, streamed.bytes_outside_frames);
    EXPECT_EQ(in_place.trailing_bytes, streamed.trailing_bytes);
    EXPECT_EQ(in_place.trailing_flushed, streamed.trailing_flushed);
    EXPECT_EQ(in_place.padding_in_frames, streamed.padding_in_frames);
    EXPECT_EQ(in_place.outcome.steps, streamed.outcome.steps);
    EXPECT_EQ(in_place.outcome.failure, streamed.outcome.failure);
    // An assertion that ends the test, because the loop below indexes both lists by the length of
    // the first.
    ASSERT_EQ(in_place.outcome.errors.size(), streamed.outcome.errors.size());
    for (size_t i = 0; i < in_place.outcome.errors.size(); ++i) {
      EXPECT_EQ(in_place.outcome.errors[i].text, streamed.outcome.errors[i].text);
      EXPECT_EQ(in_place.outcome.errors[i].where, streamed.outcome.errors[i].where);
      EXPECT_EQ(in_place.outcome.errors[i].step, streamed.outcome.errors[i].step);
    }
    EXPECT_EQ(in_place.outcome.warnings, streamed.outcome.warnings);
  }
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
  // Built outside the expectations, so an exception from the model itself fails the test instead
  // of passing for the refusal.
  sim::Run run(testing_support::shared_module(), model);
  EXPECT_THROW(sim::watch_frames(run, "decoder", [](const sim::CompletedFrame&) {}), std::invalid_argument);
  // A name that no block has is refused with the same exception type as a block of the wrong kind.
  EXPECT_THROW(sim::watch_frames(run, "nothing", [](const sim::CompletedFrame&) {}), std::invalid_argument);
}

}  // namespace
