// A decode's csv rows made on formatting threads are the rows made on the
// stepping thread, in the same order, for captures of several batches, of
// one and of none; threads start only for a run of more than one batch. An
// early end (an error from the batches' callback, an interrupt) writes
// every batch handed over before it, in order; a write that fails or whose
// reader went away ends the run as it does with no threads, and nothing is
// written after it. However the run ends, no formatting thread is left once
// the decode returns. A warm writer allocates nothing per batch.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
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
#include "tests/support/telemetry.h"

namespace {

constexpr size_t kBatch = sim::FrameBatch::kFrames;

// Telemetry frames with k % 3 idle bytes after frame k, so that frames and
// steps drift apart.
std::vector<unsigned char> capture_of(size_t frames) {
  std::vector<unsigned char> bytes;
  for (size_t k = 0; k < frames; ++k) {
    bytes.insert(bytes.end(), {171, 171, 170});
    testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(static_cast<int>(k)));
    bytes.insert(bytes.end(), p.begin(), p.end());
    bytes.insert(bytes.end(), k % 3, 0);
  }
  bytes.insert(bytes.end(), 2 * 83, 0);  // the last frame's chunk stepped whole
  return bytes;
}

// The threads of this process.
size_t threads_now() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) n += entry.exists();
  return n;
}

// How the run is made to end before its input does, after some batches.
enum class End { input, callback_error, interrupt };

struct Decoded {
  std::string text;
  sim::CaptureSummary summary;
  size_t most_threads = 0;  // seen after a batch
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
  d.most_threads = threads_now();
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
    if (++batches == how.batches_before_end && how.end == End::interrupt) kill(getpid(), SIGINT);
    d.most_threads = std::max(d.most_threads, threads_now());
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(fmemopen(bytes.data(), bytes.size(), "rb"), std::fclose);
  d.summary = sim::decode_capture_in_batches(testing_support::shared_module(), in.get(), "the capture", add, false,
                                             sim::FrameBatch::Payloads::dropped, [&rows] { rows.finish(); });
  d.threads_after = threads_now();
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
  void SetUp() override {
    sigaction(SIGINT, nullptr, &interrupt_);
    sigaction(SIGALRM, nullptr, &alarm_);
    sim::install_interrupt_handler();
    sim::clear_interrupt();
    // A first run starts the threads a run keeps (the interrupt poll's timer).
    std::vector<unsigned char> one = capture_of(1);
    decode(one, {});
    before_ = threads_now();
  }
  void TearDown() override {
    sim::clear_interrupt();
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGALRM, &alarm_, nullptr);
  }
  size_t before_ = 0;

 private:
  struct sigaction interrupt_ {}, alarm_ {};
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
      EXPECT_EQ(d.most_threads, c.threads_start ? before_ + threads : before_);
      EXPECT_EQ(d.threads_after, before_);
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
      EXPECT_EQ(d.threads_after, before_);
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
        EXPECT_EQ(d.threads_after, before_);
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
      testing_support::AllocationCount count;
      for (int i = 0; i < 16; ++i) rows.add({batches[i % 4].frames, batches[i % 4].values});
      EXPECT_EQ(count.count(), 0u);
      rows.finish();
    }
    std::string expected;
    for (int i = 0; i < 8; ++i) expected += reference;
    EXPECT_TRUE(std::string_view(out.data(), written) == expected);
  }
}

}  // namespace
