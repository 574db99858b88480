// The frame completion detector's cost: one output step of a frame
// assembler block through the block road, plain and with the detector
// before and after it, on streams that exercise its cases; and a whole
// capture decoded by decode_capture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "sim/decoders/frame_completion.h"
#include "sim/decoders/link_frames.h"
#include "sim/engine.h"

namespace {

sim::Module& module() {
  static sim::Module m;
  return m;
}

constexpr size_t kChunks = 1024;

enum Stream { kFrames, kRepeats, kNoise, kIdle };

// kFrames: distinct frames back to back, one completed per chunk;
// kRepeats: the same frame over and over; kNoise: random bytes; kIdle: zeros.
std::vector<uint8_t> stream(Stream kind) {
  std::mt19937_64 random(5);
  std::vector<uint8_t> s(1, 0);
  std::vector<uint8_t> payload(80);
  while (s.size() < 83 * kChunks) {
    if (kind == kNoise || kind == kIdle) {
      s.push_back(kind == kNoise ? static_cast<uint8_t>(random()) : 0);
      continue;
    }
    if (kind == kFrames || s.size() == 1)
      for (auto& b : payload) b = static_cast<uint8_t>(random());
    s.insert(s.end(), {171, 171, 170});
    s.insert(s.end(), payload.begin(), payload.end());
  }
  s.resize(83 * kChunks);
  return s;
}

void run_steps(benchmark::State& st, bool detect) {
  sim::Engine engine{module()};
  sim::Block& block = engine.add_block(sim::block_of("Brimlow", 6, "Bench/Link/Frame assembler"));
  engine.start();
  sim::FrameCompletion detector(block);
  std::vector<uint8_t> bytes = stream(static_cast<Stream>(st.range(0)));
  size_t chunk = 0;
  long frames = 0;
  for (auto _ : st) {
    std::memcpy(block.input(0), bytes.data() + 83 * chunk, 83);
    if (detect) detector.before_step();
    engine.step();
    if (detect) frames += detector.after_step();
    benchmark::ClobberMemory();
    if (++chunk == kChunks) chunk = 0;
  }
  benchmark::DoNotOptimize(frames);
  st.SetBytesProcessed(st.iterations() * 83);
}

void BM_C6Step(benchmark::State& st) { run_steps(st, false); }
void BM_C6StepWithFrameCompletion(benchmark::State& st) { run_steps(st, true); }
BENCHMARK(BM_C6Step)->ArgName("stream")->DenseRange(kFrames, kIdle);
BENCHMARK(BM_C6StepWithFrameCompletion)->ArgName("stream")->DenseRange(kFrames, kIdle);

// The detector alone, after a step that completed a frame of a stream of
// frames back to back: its own cost per step.
void BM_FrameCompletionAlone(benchmark::State& st) {
  sim::Engine engine{module()};
  sim::Block& block = engine.add_block(sim::block_of("Brimlow", 6, "Bench/Link/Frame assembler"));
  engine.start();
  std::vector<uint8_t> bytes = stream(kFrames);
  for (int k = 0; k < 3; ++k) {
    std::memcpy(block.input(0), bytes.data() + 83 * k, 83);
    engine.step();
  }
  sim::FrameCompletion detector(block);
  long frames = 0;
  for (auto _ : st) {
    detector.before_step();
    frames += detector.after_step();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(frames);
}
BENCHMARK(BM_FrameCompletionAlone);

// A capture of back-to-back frames through decode_capture: assembler,
// decoder and detector in one run, read from memory.
void BM_DecodeCapture(benchmark::State& st) {
  std::vector<uint8_t> bytes = stream(kFrames);
  long frames = 0;
  for (auto _ : st) {
    sim::CaptureSummary s = sim::decode_capture(module(), bytes, [&](const sim::CaptureFrame&) { ++frames; });
    benchmark::DoNotOptimize(s.frames);
  }
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeCapture)->Unit(benchmark::kMillisecond);

}  // namespace
