// One output step of each link chart through the whole block road (the
// engine calling mexFunction with flag 104, no debugger, no coverage)
// against a bare kernel doing the same job on plain buffers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "sim/chart_catalog.h"
#include "sim/engine.h"

namespace {

sim::Module& module() {
  static sim::Module m;
  return m;
}

// An engine holding one started block of the chart.
struct Road {
  sim::Engine engine{module()};
  sim::Block* block;
  explicit Road(int chart) {
    block = &engine.add_block(sim::block_of("Brimlow", chart, "Bench/Link/Chart"));
    engine.start();
  }
};

std::vector<uint8_t> random_bytes(size_t n, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<uint8_t> b(n);
  for (auto& x : b) x = static_cast<uint8_t>(random());
  return b;
}

// ---- chart 5: ten big-endian doubles out of an 80-byte frame ----

void BM_C5Road(benchmark::State& st) {
  Road road(5);
  std::vector<uint8_t> frame = random_bytes(80, 1);
  std::memcpy(road.block->input(0), frame.data(), 80);
  for (auto _ : st) {
    road.engine.step();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_C5Road);

void BM_C5Bare(benchmark::State& st) {
  std::vector<uint8_t> frame = random_bytes(80, 1);
  uint64_t out[10];
  for (auto _ : st) {
    benchmark::DoNotOptimize(frame.data());
    for (int k = 0; k < 10; ++k) {
      uint64_t v;
      std::memcpy(&v, frame.data() + 8 * k, 8);
      out[k] = __builtin_bswap64(v);
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_C5Bare);

// ---- chart 6: back-to-back frames, one completed per 83-byte chunk ----

// The link stream: frames (171 171 170, then 80 bytes) back to back,
// beginning one byte into the first chunk, cut into 83-byte chunks.
std::vector<uint8_t> link_stream(int frames) {
  std::vector<uint8_t> s(1, 0);
  std::vector<uint8_t> payload = random_bytes(80 * static_cast<size_t>(frames), 2);
  for (int k = 0; k < frames; ++k) {
    s.insert(s.end(), {171, 171, 170});
    s.insert(s.end(), payload.begin() + 80 * k, payload.begin() + 80 * (k + 1));
  }
  s.resize(83 * static_cast<size_t>(frames));
  return s;
}

// A plain assembler: header search byte by byte, payload copied in runs,
// the header state and the partial frame carried from chunk to chunk.
struct BareAssembler {
  uint8_t frame[80] = {}, last[80] = {};
  int header = 0, count = 0;
  void feed(const uint8_t* chunk, int n, uint8_t* out) {
    int j = 0;
    while (j < n) {
      if (header == 3) {
        int take = n - j < 80 - count ? n - j : 80 - count;
        std::memcpy(frame + count, chunk + j, static_cast<size_t>(take));
        count += take;
        j += take;
        if (count == 80) {
          std::memcpy(last, frame, 80);
          header = count = 0;
        }
        continue;
      }
      uint8_t b = chunk[j++];
      if (header == 2) header = b == 170 ? 3 : 2;
      else if (b == 171) ++header;
    }
    std::memcpy(out, last, 80);
  }
};

constexpr int kStreamFrames = 1024;

void BM_C6Road(benchmark::State& st) {
  Road road(6);
  std::vector<uint8_t> stream = link_stream(kStreamFrames);
  size_t chunk = 0;
  for (auto _ : st) {
    std::memcpy(road.block->input(0), stream.data() + 83 * chunk, 83);
    road.engine.step();
    benchmark::ClobberMemory();
    if (++chunk == kStreamFrames) chunk = 0;
  }
  st.SetBytesProcessed(st.iterations() * 83);
}
BENCHMARK(BM_C6Road);

void BM_C6Bare(benchmark::State& st) {
  BareAssembler a;
  std::vector<uint8_t> stream = link_stream(kStreamFrames);
  uint8_t in[83], out[80];
  size_t chunk = 0;
  for (auto _ : st) {
    std::memcpy(in, stream.data() + 83 * chunk, 83);
    a.feed(in, 83, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
    if (++chunk == kStreamFrames) chunk = 0;
  }
  st.SetBytesProcessed(st.iterations() * 83);
}
BENCHMARK(BM_C6Bare);

// ---- chart 7: 33 doubles byte-reversed ----

void BM_C7Road(benchmark::State& st) {
  Road road(7);
  std::vector<uint8_t> values = random_bytes(33 * 8, 3);
  std::memcpy(road.block->input(0), values.data(), values.size());
  for (auto _ : st) {
    road.engine.step();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_C7Road);

void BM_C7Bare(benchmark::State& st) {
  std::vector<uint8_t> values = random_bytes(33 * 8, 3);
  uint64_t out[33];
  for (auto _ : st) {
    benchmark::DoNotOptimize(values.data());
    for (int k = 0; k < 33; ++k) {
      uint64_t v;
      std::memcpy(&v, values.data() + 8 * k, 8);
      out[k] = __builtin_bswap64(v);
    }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_C7Bare);

}  // namespace

namespace {

// The block road alone: a method that reaches the chart and does nothing
// there (derivatives; the charts have none), for the road's own cost.
void BM_RoadWithoutABody(benchmark::State& st) {
  Road road(7);
  for (auto _ : st) road.engine.call(*road.block, SS_METHOD_DERIVATIVES);
}
BENCHMARK(BM_RoadWithoutABody);

}  // namespace
