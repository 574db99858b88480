// A decode's csv rows made on formatting threads are the rows made on the
// stepping thread, in the same order, for captures of several batches, of
// one and of none; threads start only for a run of more than one batch. An
// early end (an error from the batches' callback, an interrupt) writes
// every batch handed over before it, in order; a write that fails or whose
// reader went away ends the run as it does with no threads, and nothing is
// written after it. However the run ends, no formatting thread is left once
// the decode returns. A warm writer allocates nothing per batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/decoders/frame_row_writer.h"
#include "sim/decoders/frame_rows.h"
#include "sim/decoders/link_frames.h"
#include "sim/interrupt_request.h"
#include "sim/interrupts.h"
#include "sim/output_file.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/module_fixture.h"
#include "tests/support/named_threads.h"
#include "tests/support/telemetry.h"

namespace {

constexpr size_t kBatch = sim::FrameBatch::kFrames;

// Frames of random payloads (values of every kind: NaNs, infinities,
// subnormals), a stray byte after one frame in eight, so that frames and
// steps drift apart; two chunks of zeros at the end, so the last frame's
// chunk is stepped whole.
std::vector<unsigned char> capture_of(size_t frames) {
  std::mt19937 random(static_cast<unsigned>(frames));
  std::vector<unsigned char> bytes;
  for (size_t k = 0; k < frames; ++k) {
    for (unsigned char header : {171, 171, 170}) bytes.push_back(header);
    for (int i = 0; i < 80; ++i) bytes.push_back(static_cast<unsigned char>(random()));
    if (k % 8 == 7) bytes.push_back(0);
  }
  bytes.resize(bytes.size() + 2 * 83);
  return bytes;
}

// How the run is made to end before its input does, after some batches.
enum class End { input, callback_error, interrupt };

struct Decoded {
  std::string text;
  sim::CaptureSummary summary;
  size_t most_threads = 0;   // formatting threads seen after a batch
  size_t threads_after = 0;  // once the decode returned
};

struct Decode {
  unsigned threads = 0;
  End end = End::input;
  size_t batches_before_end = 3;
  // What writing throws from its `failing_write`th call on (none: 0).
  size_t failing_write = 0;
  bool reader_gone = false;
};

Decoded decode(std::vector<unsigned char>& bytes, const Decode& how) {
  Decoded d;
  d.most_threads = testing_support::threads_named(sim::kFormattingThreadName);
  size_t writes = 0;
  auto write = [&](std::string_view text) {
    if (how.failing_write && ++writes >= how.failing_write) {
      if (how.reader_gone) throw sim::OutputClosed("cannot write standard output: Broken pipe");
      throw sim::OutputError("cannot write rows.csv: No space left on device");
    }
    d.text += text;
  };
  sim::FrameRowWriter rows(write, how.threads);
  size_t batches = 0;
  sim::CaptureBatchCallback add = [&](const sim::CaptureBatch& b) {
    if (how.end == End::callback_error && batches == how.batches_before_end)
      throw std::runtime_error("the frames' reader failed");
    rows.add(b);
    if (++batches == how.batches_before_end && how.end == End::interrupt) sim::interrupt_requests = 1;  // a Ctrl-C
    d.most_threads = std::max(d.most_threads, testing_support::threads_named(sim::kFormattingThreadName));
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(fmemopen(bytes.data(), bytes.size(), "rb"), std::fclose);
  d.summary = sim::decode_capture_in_batches(testing_support::shared_module(), in.get(), "the capture", add, false,
                                             sim::FrameBatch::Payloads::dropped, [&rows] { rows.finish(); });
  d.threads_after = testing_support::threads_named_left(sim::kFormattingThreadName);
  return d;
}

// The first `rows` rows of the text.
std::string_view first_rows(std::string_view text, size_t rows) {
  size_t end = 0;
  for (size_t r = 0; r < rows; ++r) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

class FrameRowWriterTest : public ::testing::Test {
 protected:
  void TearDown() override { sim::clear_interrupt(); }
};

TEST_F(FrameRowWriterTest, RowsMadeOnThreadsAreTheRowsMadeOnTheSteppingThread) {
  struct Case {
    size_t frames;
    bool threads_start;  // more than one batch
  };
  for (const Case c : {Case{3 * kBatch + 100, true}, Case{2 * kBatch, true}, Case{kBatch, false}, Case{100, false},
                       Case{0, false}}) {
    std::vector<unsigned char> bytes = capture_of(c.frames);
    Decoded alone = decode(bytes, {});
    ASSERT_EQ(alone.summary.frames, static_cast<long>(c.frames));
    EXPECT_EQ(std::count(alone.text.begin(), alone.text.end(), '\n'), static_cast<long>(c.frames));
    for (unsigned threads : {1u, 3u, 8u}) {
      SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(threads) + " threads");
      Decoded d = decode(bytes, {threads});
      EXPECT_EQ(d.summary.outcome.failure, sim::RunFailure::none);
      EXPECT_EQ(d.summary.frames, alone.summary.frames);
      EXPECT_TRUE(d.text == alone.text);
      EXPECT_EQ(d.most_threads, c.threads_start ? threads : 0u);
      EXPECT_EQ(d.threads_after, 0u);
    }
  }
}

// The batches handed over before the end are written, in order, and the
// run ends as it would with no threads.
TEST_F(FrameRowWriterTest, AnEarlyEndWritesTheBatchesBeforeItInOrder) {
  std::vector<unsigned char> bytes = capture_of(6 * kBatch + 10);
  Decoded whole = decode(bytes, {});
  struct Case {
    const char* name;
    End end;
    sim::RunFailure failure;
    size_t written;  // batches
  };
  for (const Case c : {Case{"an error of the callback", End::callback_error, sim::RunFailure::data, 3},
                       Case{"an interrupt", End::interrupt, sim::RunFailure::interrupted, 3}}) {
    for (unsigned threads : {0u, 3u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
      sim::clear_interrupt();
      Decoded d = decode(bytes, {threads, c.end});
      EXPECT_EQ(d.summary.outcome.failure, c.failure);
      EXPECT_TRUE(d.text == first_rows(whole.text, c.written * kBatch)) << d.text.size() << " bytes written";
      EXPECT_EQ(d.threads_after, 0u);
    }
  }
}

// A write that fails ends the run with its error, once; a reader that went
// away ends it quietly. Either way nothing is written after it.
TEST_F(FrameRowWriterTest, AWriteThatFailsEndsTheRunAndIsTheLast) {
  std::vector<unsigned char> bytes = capture_of(8 * kBatch + 10);
  Decoded whole = decode(bytes, {});
  for (bool reader_gone : {false, true}) {
    for (size_t failing : {size_t{1}, size_t{3}, size_t{9}}) {  // the last batch's write is the ninth
      for (unsigned threads : {0u, 3u}) {
        SCOPED_TRACE(std::string(reader_gone ? "reader gone" : "write failed") + " at write " +
                     std::to_string(failing) + ", " + std::to_string(threads) + " threads");
        Decoded d = decode(bytes, {threads, End::input, 0, failing, reader_gone});
        EXPECT_TRUE(d.text == first_rows(whole.text, (failing - 1) * kBatch));
        EXPECT_EQ(d.summary.outcome.reader_gone, reader_gone);
        if (reader_gone) {
          EXPECT_TRUE(d.summary.outcome.errors.empty());
        } else {
          EXPECT_EQ(d.summary.outcome.failure, sim::RunFailure::data);
          ASSERT_EQ(d.summary.outcome.errors.size(), 1u);
          EXPECT_EQ(d.summary.outcome.errors[0].text, "cannot write rows.csv: No space left on device");
        }
        EXPECT_EQ(d.threads_after, 0u);
      }
    }
  }
}

// Frames of a batch, numbered from `first`.
struct Batch {
  std::vector<sim::CaptureFrame> frames;
  std::vector<double> values;
  explicit Batch(long first) : frames(kBatch), values(kBatch * sim::kFrameValues) {
    for (size_t k = 0; k < kBatch; ++k) {
      std::array<double, 10> v = testing_support::telemetry(static_cast<int>(first + k));
      std::copy(v.begin(), v.end(), values.begin() + k * sim::kFrameValues);
      frames[k] = {first + static_cast<long>(k), first + static_cast<long>(k), 83 * (first + static_cast<long>(k)),
                   nullptr, values.data() + k * sim::kFrameValues};
    }
  }
};

TEST_F(FrameRowWriterTest, AWarmWriterAllocatesNothingPerBatch) {
  std::vector<Batch> batches;
  for (long b = 0; b < 4; ++b) batches.emplace_back(1 + b * static_cast<long>(kBatch));
  std::string reference;
  for (const Batch& b : batches) {
    sim::TextBlock rows;
    sim::append_frame_rows(rows, {b.frames, b.values});
    reference += rows.text();
  }
  for (unsigned threads : {0u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::vector<char> out(40 * reference.size());  // room for every write, made before counting
    size_t written = 0;
    {
      sim::FrameRowWriter rows([&](std::string_view t) {
        std::copy(t.begin(), t.end(), out.begin() + static_cast<long>(written));
        written += t.size();
      }, threads);
      // Every block made and taken back once: the writer holds two per thread.
      for (int i = 0; i < 16; ++i) rows.add({batches[i % 4].frames, batches[i % 4].values});
      // A stretch may see the start of the C library's thread for the
      // interrupt poll's timer, which an earlier run armed on the process's
      // processor time (spent by the formatting threads too) and which fires
      // once; every other stretch allocates nothing.
      int stretches_that_allocate = 0;
      for (int stretch = 0; stretch < 4; ++stretch) {
        testing_support::AllocationCount count;
        for (int i = 0; i < 8; ++i) rows.add({batches[i % 4].frames, batches[i % 4].values});
        stretches_that_allocate += count.count() > 0;
      }
      EXPECT_LE(stretches_that_allocate, 1);
      rows.finish();
    }
    std::string expected;
    for (int i = 0; i < (16 + 4 * 8) / 4; ++i) expected += reference;  // every batch added, in order
    EXPECT_TRUE(std::string_view(out.data(), written) == expected);
  }
}

}  // namespace
