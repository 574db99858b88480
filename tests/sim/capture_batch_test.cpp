// decode_capture_in_batches over more frames than a batch holds: every
// frame once, numbered on across batches, each batch's values one frame
// after another; and a last batch whose writer fails or whose reader went
// away ends the run as a frame written within a step would.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "sim/decoders/link_frames.h"
#include "sim/output_file.h"
#include "tests/support/module_fixture.h"
#include "tests/support/telemetry.h"

namespace {

constexpr size_t kBatch = sim::FrameBatch::kFrames;

// Frames back to back, one per 83-byte step, frame k carrying telemetry(k).
std::vector<unsigned char> back_to_back(size_t frames) {
  std::vector<unsigned char> bytes;
  for (size_t k = 0; k < frames; ++k) {
    bytes.insert(bytes.end(), {171, 171, 170});
    testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(static_cast<int>(k)));
    bytes.insert(bytes.end(), p.begin(), p.end());
  }
  return bytes;
}

sim::CaptureSummary decode(std::vector<unsigned char>& bytes, const sim::CaptureBatchCallback& on_frames,
                           sim::FrameBatch::Payloads payloads = sim::FrameBatch::Payloads::kept) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(fmemopen(bytes.data(), bytes.size(), "rb"), std::fclose);
  return sim::decode_capture_in_batches(testing_support::shared_module(), in.get(), "the capture", on_frames, false,
                                        payloads);
}

TEST(CaptureBatches, HandOverEveryFrameOnceInOrderWithItsValuesInOnePiece) {
  const size_t frames = 2 * kBatch + 7;
  std::vector<unsigned char> bytes = back_to_back(frames);
  std::vector<size_t> sizes;
  long next = 1;
  sim::CaptureSummary summary = decode(bytes, [&](const sim::CaptureBatch& b) {
    sizes.push_back(b.frames.size());
    ASSERT_EQ(b.values.size(), 10 * b.frames.size());
    for (size_t i = 0; i < b.frames.size(); ++i) {
      const sim::CaptureFrame& f = b.frames[i];
      ASSERT_EQ(f.number, next++);
      EXPECT_EQ(f.step, f.number);
      EXPECT_EQ(f.offset, 83 * (f.number - 1));
      EXPECT_EQ(f.values, b.values.data() + 10 * i);
      std::array<double, 10> sent = testing_support::telemetry(static_cast<int>(f.number - 1));
      for (int v = 0; v < 10; ++v)
        EXPECT_EQ(std::bit_cast<uint64_t>(f.values[v]), std::bit_cast<uint64_t>(sent[v])) << "frame " << f.number;
    }
  });
  EXPECT_EQ(summary.outcome.failure, sim::RunFailure::none);
  EXPECT_EQ(sizes, (std::vector<size_t>{kBatch, kBatch, 7}));
  EXPECT_EQ(summary.frames, static_cast<long>(frames));
}

// Kept, each frame's payload is the 80 bytes sent; dropped, a frame has
// none, and its number, step, offset and values are as they are with it.
TEST(CaptureBatches, WithoutPayloadsAFrameCarriesTheRestAsWithThem) {
  struct Seen {
    long number, step;
    int64_t offset;
    std::array<uint64_t, 10> values;
  };
  std::vector<unsigned char> bytes = back_to_back(kBatch + 5);
  std::vector<Seen> kept, dropped;
  auto seen_into = [](std::vector<Seen>& seen, bool with_payloads) {
    return [&seen, with_payloads](const sim::CaptureBatch& b) {
      for (const sim::CaptureFrame& f : b.frames) {
        Seen s{f.number, f.step, f.offset, {}};
        for (int v = 0; v < 10; ++v) s.values[v] = std::bit_cast<uint64_t>(f.values[v]);
        seen.push_back(s);
        if (!with_payloads) {
          EXPECT_EQ(f.payload, nullptr) << "frame " << f.number;
          continue;
        }
        testing_support::Payload sent =
            testing_support::encode_payload(testing_support::telemetry(static_cast<int>(f.number - 1)));
        ASSERT_NE(f.payload, nullptr);
        EXPECT_EQ(std::memcmp(f.payload, sent.data(), sent.size()), 0) << "frame " << f.number;
      }
    };
  };
  decode(bytes, seen_into(kept, true), sim::FrameBatch::Payloads::kept);
  decode(bytes, seen_into(dropped, false), sim::FrameBatch::Payloads::dropped);
  ASSERT_EQ(kept.size(), kBatch + 5);
  ASSERT_EQ(dropped.size(), kept.size());
  for (size_t k = 0; k < kept.size(); ++k) {
    EXPECT_EQ(dropped[k].number, kept[k].number);
    EXPECT_EQ(dropped[k].step, kept[k].step);
    EXPECT_EQ(dropped[k].offset, kept[k].offset);
    EXPECT_EQ(dropped[k].values, kept[k].values) << "frame " << kept[k].number;
  }
}

// The frames left when the run ends go out after it; what their writer
// throws is the run's, as it would be for a batch within the run.
TEST(CaptureBatches, ALastBatchThatCannotBeWrittenEndsTheRunAsAnyOther) {
  std::vector<unsigned char> bytes = back_to_back(kBatch + 3);
  struct Case {
    const char* name;
    bool reader_gone;  // the writer throws OutputClosed, else another error
  };
  for (const Case c : {Case{"reader gone", true}, Case{"write failed", false}}) {
    SCOPED_TRACE(c.name);
    sim::CaptureSummary summary = decode(bytes, [&](const sim::CaptureBatch& b) {
      if (b.frames.size() == kBatch) return;
      if (c.reader_gone) throw sim::OutputClosed("cannot write standard output: Broken pipe");
      throw std::runtime_error("cannot write values.bin: No space left on device");
    });
    EXPECT_EQ(summary.outcome.reader_gone, c.reader_gone);
    if (c.reader_gone) {
      EXPECT_EQ(summary.outcome.failure, sim::RunFailure::none);
      EXPECT_TRUE(summary.outcome.errors.empty());
      continue;
    }
    EXPECT_EQ(summary.outcome.failure, sim::RunFailure::data);
    ASSERT_EQ(summary.outcome.errors.size(), 1u);
    EXPECT_EQ(summary.outcome.errors[0].text, "cannot write values.bin: No space left on device");
  }
}

}  // namespace
