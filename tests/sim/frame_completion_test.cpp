// The frame completion detector against the chart's own report: over long
// random and adversarial streams, with coverage recorded on every step, a
// step completes a payload exactly when the chart's decision 12
// ("count == sizePayload") has outcome true in that step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "sim/decoders/frame_completion.h"
#include "tests/support/link_capture.h"
#include "tests/support/module_fixture.h"

using namespace testing_support;

namespace {

// The work vectors of chart 6's persistent variables; each flag follows.
constexpr int kValues[] = {4, 6, 8, 10, 12, 14};

// Hits of decision 12 with outcome true, over every block.
long completions() {
  long n = 0;
  for (const auto& [key, count] : host::runtime().coverage) {
    if (std::get<3>(key) == SF_COV_DECISION && std::get<5>(key) == 12 && std::get<6>(key) == 1) n += count;
  }
  return n;
}

// Streams of link bytes, each built from small pieces.
struct Streams {
  std::mt19937_64 random{20240611};
  Bytes payload = Bytes(80, 0);

  int below(int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); }
  uint8_t any_byte() { return static_cast<uint8_t>(random()); }
  // Bytes heavy in the header bytes and zeros.
  uint8_t header_heavy_byte() {
    int r = below(10);
    return r < 2 ? kHeaderMark : r < 4 ? kHeaderEnd : r < 6 ? 0 : any_byte();
  }

  void add_frame(Bytes& s) {
    int kind = below(4);  // a new payload, the same again, zeros, or one full of header bytes
    if (kind == 0) for (auto& b : payload) b = any_byte();
    if (kind == 2) payload.assign(80, 0);
    if (kind == 3) for (auto& b : payload) b = header_heavy_byte();
    s.insert(s.end(), {kHeaderMark, kHeaderMark, kHeaderEnd});
    s.insert(s.end(), payload.begin(), payload.end());
  }
  // One piece of a link stream that has frames on it.
  void add_piece(Bytes& s) {
    switch (below(8)) {
      case 0: for (int n = below(120); n > 0; --n) s.push_back(any_byte()); break;       // noise
      case 1: for (int n = below(40); n > 0; --n) s.push_back(header_heavy_byte()); break;
      case 2: s.insert(s.end(), {kHeaderMark, any_byte(), kHeaderEnd}); break;                           // a corrupted header
      case 3: s.resize((s.size() / kChunkBytes + 1) * kChunkBytes, 0); break;                          // align the next frame
      case 4: s.resize((s.size() / kChunkBytes + 1) * kChunkBytes - 1 - below(2), 0x11); break;        // split its header
      default: add_frame(s);
    }
  }
  Bytes framed(size_t chunks) {
    Bytes s;
    while (s.size() < chunks * kChunkBytes) add_piece(s);
    s.resize(chunks * kChunkBytes);
    return s;
  }
  Bytes header_heavy(size_t chunks) {
    Bytes s(chunks * kChunkBytes);
    for (auto& b : s) b = header_heavy_byte();
    return s;
  }
  Bytes idle(size_t chunks) { return Bytes(chunks * kChunkBytes, 0); }
};

class FrameCompletionTest : public ModuleTest {
 protected:
  void restart() {
    reset_engine();
    block_ = &engine().add_block(chart_block("Brimlow", 6));
    engine().start();
    detector_ = std::make_unique<sim::FrameCompletion>(*block_);
  }
  double& number(int index) { return *static_cast<double*>(ssGetDWork(block_->record(), index)); }
  bool& flag(int index) { return *static_cast<bool*>(ssGetDWork(block_->record(), index)); }

  // Steps the stream; every step that runs must agree with the chart's
  // coverage. After a step that stops (from a state no stream leaves) the
  // variables are emptied, so the next step starts them afresh. Returns the
  // steps compared.
  long compare(const Bytes& stream, const std::function<void(long)>& before = nullptr) {
    host::runtime().coverage_on = true;
    long compared = 0;
    for (size_t at = 0; at + kChunkBytes <= stream.size() && !HasFailure(); at += kChunkBytes) {
      long step = static_cast<long>(at / kChunkBytes);
      if (before) before(step);
      std::memcpy(block_->input(0), stream.data() + at, kChunkBytes);
      long hits = completions();
      detector_->before_step();
      try {
        engine().step();
      } catch (const sim::SimulationError&) {
        for (int value : kValues) flag(value + 1) = false;
        continue;
      }
      bool chart_says = completions() - hits == 1;
      EXPECT_EQ(detector_->after_step(), chart_says) << "step " << step + 1;
      ++compared;
    }
    return compared;
  }

  sim::Block* block_ = nullptr;
  std::unique_ptr<sim::FrameCompletion> detector_;
  Streams streams_;
};

TEST_F(FrameCompletionTest, AgreesWithTheChartOnStreamsOfFramesRepeatsNoiseAndSplitHeaders) {
  restart();
  EXPECT_EQ(compare(streams_.framed(3000)), 3000);
  EXPECT_GT(completions(), 600) << "the stream holds frames";
}

TEST_F(FrameCompletionTest, AgreesWithTheChartOnBytesHeavyInHeaderBytesAndOnAnIdleLink) {
  restart();
  EXPECT_EQ(compare(streams_.header_heavy(2000)), 2000);
  EXPECT_EQ(compare(streams_.idle(100)), 100);
}

// A completed frame's offset is that of its header: its payload's first byte
// (the one the chart put out first) stands three bytes after it in the
// stream, and each payload begins after the one before it ends. Over frames,
// repeats, noise and split headers, and bytes heavy in header bytes.
TEST_F(FrameCompletionTest, GivesEachFrameTheOffsetWhereItsPayloadBeginsInTheStream) {
  restart();
  Bytes stream = streams_.framed(3000);
  Bytes heavy = streams_.header_heavy(2000);
  stream.insert(stream.end(), heavy.begin(), heavy.end());
  detector_->before_step();
  long frames = 0;
  int64_t last = -1;
  for (size_t at = 0; at + kChunkBytes <= stream.size() && !HasFailure(); at += kChunkBytes) {
    std::memcpy(block_->input(0), stream.data() + at, kChunkBytes);
    engine().step();
    if (!detector_->after_step()) continue;
    int64_t offset = detector_->frame_offset();
    ASSERT_GE(offset, 0) << "step " << at / kChunkBytes + 1;
    ASSERT_LT(offset + 3, static_cast<int64_t>(at + kChunkBytes));
    EXPECT_EQ(stream[static_cast<size_t>(offset) + 3], *static_cast<const uint8_t*>(block_->output(1)))
        << "step " << at / kChunkBytes + 1;
    if (last >= 0) {
      EXPECT_GE(offset, last + 80) << "step " << at / kChunkBytes + 1;
    }
    last = offset;
    ++frames;
  }
  EXPECT_GT(frames, 600) << "the stream holds frames";
}

// Streams laid out piece by piece, with each frame's offset noted as it goes
// in and payloads free of header bytes, so that the frames are exactly those
// laid: each completed frame has its noted offset and its payload, whether
// the bytes the chart carries are one run that every chunk follows on from
// (frames back to back, a stray byte between frames, a header split over two
// chunks), or runs that a chunk does not follow on from (the chart scans idle
// bytes, keeps what it carried and drops the chunk), and from bytes a
// restored state carries in its buffer or in its payload under way (negative
// offsets).
struct LaidFrame {
  int64_t offset;
  Bytes payload;
};
struct LaidStream {
  Bytes bytes;
  std::vector<LaidFrame> frames;
  std::mt19937_64 random{11};
  LaidStream& frame() {
    Bytes payload(80);
    for (auto& b : payload) b = static_cast<uint8_t>(random() % kHeaderEnd);  // no header byte
    frames.push_back({static_cast<int64_t>(bytes.size()), payload});
    bytes.insert(bytes.end(), {kHeaderMark, kHeaderMark, kHeaderEnd});
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return *this;
  }
  LaidStream& zeros(size_t n) { return bytes.resize(bytes.size() + n, 0), *this; }
  // Zeros up to `before` bytes short of the next chunk's start.
  LaidStream& to_chunk_end(size_t before) {
    return zeros((kChunkBytes - (bytes.size() + before) % kChunkBytes) % kChunkBytes);
  }
};

TEST_F(FrameCompletionTest, GivesEachLaidFrameItsOffsetOverEachWayTheCarriedBytesGo) {
  // A restored state: bytes in the buffer and a payload under way, which the
  // stream goes on from; the frame they belong to begins before offset 0.
  struct Restored {
    Bytes buffer;     // carried bytes
    Bytes under_way;  // a payload's first bytes, its header complete
  };
  struct Case {
    const char* name;
    std::function<void(LaidStream&)> lay;
    Restored restored;
    std::vector<LaidFrame> before_the_stream;  // frames the restored bytes begin
  };
  Bytes head(83);
  for (size_t i = 0; i < head.size(); ++i) head[i] = i < 3 ? (i < 2 ? kHeaderMark : kHeaderEnd) : static_cast<uint8_t>(i);
  const Bytes carried_frame(head.begin(), head.begin() + 50);    // header and 47 payload bytes
  const Bytes carried_payload(head.begin() + 3, head.begin() + 33);  // 30 payload bytes
  auto rest_of = [&](size_t from) {
    return [&head, from](LaidStream& s) {
      s.bytes.assign(head.begin() + static_cast<long>(from), head.end());
      for (int i = 0; i < 6; ++i) s.frame();
    };
  };
  const std::vector<Case> cases = {
      {"frames back to back", [](LaidStream& s) { for (int i = 0; i < 12; ++i) s.frame(); }, {}, {}},
      {"a stray byte between frames",
       [](LaidStream& s) { for (int i = 0; i < 12; ++i) s.zeros(1 + i % 3).frame(); }, {}, {}},
      {"headers split over two chunks",
       [](LaidStream& s) {
         for (size_t split : {1, 2, 1, 2, 2}) s.to_chunk_end(split).frame();
       }, {}, {}},
      {"idle chunks dropped with carried bytes kept",
       [](LaidStream& s) {
         for (size_t gap : {20, 63, 40, 1}) s.zeros(gap).frame().to_chunk_end(0).zeros(kChunkBytes * 2);
         s.frame().frame();
       }, {}, {}},
      {"a header and part of a payload carried by a restored state", rest_of(50), {carried_frame, {}},
       {{-50, Bytes(head.begin() + 3, head.end())}}},
      {"a payload under way in a restored state", rest_of(33), {{}, carried_payload},
       {{-33, Bytes(head.begin() + 3, head.end())}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    LaidStream laid;
    c.lay(laid);
    laid.to_chunk_end(0).zeros(kChunkBytes);  // the last frame completes within the stream
    std::vector<LaidFrame> expected = c.before_the_stream;
    expected.insert(expected.end(), laid.frames.begin(), laid.frames.end());
    engine().step();  // the variables get their first values; the chart then restores its state
    auto restore = [&](int index, double value) { number(index) = value, flag(index + 1) = true; };
    restore(8, static_cast<double>(c.restored.under_way.size()));
    restore(10, c.restored.under_way.empty() ? 0 : 3);
    restore(12, static_cast<double>(c.restored.buffer.size()));
    std::copy(c.restored.buffer.begin(), c.restored.buffer.end(), static_cast<uint8_t*>(ssGetDWork(block_->record(), 14)));
    std::copy(c.restored.under_way.begin(), c.restored.under_way.end(),
              static_cast<uint8_t*>(ssGetDWork(block_->record(), 4)));
    detector_ = std::make_unique<sim::FrameCompletion>(*block_);
    detector_->before_step();
    size_t next = 0;
    for (size_t at = 0; at + kChunkBytes <= laid.bytes.size() && !HasFailure(); at += kChunkBytes) {
      std::memcpy(block_->input(0), laid.bytes.data() + at, kChunkBytes);
      engine().step();
      if (!detector_->after_step()) continue;
      ASSERT_LT(next, expected.size()) << "step " << at / kChunkBytes + 1;
      EXPECT_EQ(detector_->frame_offset(), expected[next].offset) << "frame " << next + 1;
      EXPECT_EQ(0, std::memcmp(block_->output(1), expected[next].payload.data(), 80)) << "frame " << next + 1;
      ++next;
    }
    EXPECT_EQ(next, expected.size());
  }
}

// States that only a snapshot or the debugger gives: counters that are not
// whole numbers, out of their range or NaN, and variables not yet given a
// value, set now and then between the steps of a stream of frames, an idle
// link and bytes heavy in header bytes.
TEST_F(FrameCompletionTest, AgreesWithTheChartFromAnyStateOfItsVariables) {
  restart();
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> counts = {0, 0, 5, 79, 80, 0.5, 81, kNaN};
  const std::vector<double> headers = {0, 0, 1, 2, 3, 0.5, 5, kNaN};
  const std::vector<double> carried = {0, 3, 82, 117, 5.5, 116.75, 118, -1};
  std::mt19937_64 pick(7);
  auto any_of = [&](const std::vector<double>& v) { return v[pick() % v.size()]; };
  Bytes stream;
  for (const Bytes& part : {streams_.framed(500), streams_.idle(300), streams_.header_heavy(200), streams_.framed(500)})
    stream.insert(stream.end(), part.begin(), part.end());
  long compared = compare(stream, [&](long step) {
    if (step % 5 != 0) return;
    number(8) = any_of(counts);
    number(10) = any_of(headers);
    number(12) = any_of(carried);
    for (int value : kValues) flag(value + 1) = pick() % 4 != 0;
  });
  EXPECT_GT(compared, 1100) << "most steps run from such states";
}

}  // namespace
