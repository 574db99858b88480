// The chart's random streams against their standard-library peers: raw
// twister words, uniform draws and normal draws, a million per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "charts/sensor/random_streams.h"
#include "charts/sensor/twister.h"

namespace {

constexpr int kDraws = 1000000;

// A step without a block: the draws' checks need only the numbers.
struct BareStep {
  int32_t event = -1;
  // Takes the address of event, which is declared first and so already holds -1 when the step is
  // built.
  chart::Step step{nullptr, sf_numbers{0, 0, 0}, 0, &event};
};

struct Twister {
  BareStep bare;
  uint32_t state[625];
  // Seeding runs here, outside the timed loops. 5489 is also the default seed of std::mt19937, the
  // peer's generator.
  Twister() { sensor::twister_seed(bare.step, state, 5489u); }
};

void BM_TwisterWords(benchmark::State& st) {
  Twister t;
  for (auto _ : st) {
    // The twister is not reseeded between iterations, so each carries on from the state the last
    // one left. The sum gives every word a use, and wrapping at 32 bits does it no harm.
    uint32_t sum = 0;
    for (int k = 0; k < kDraws; ++k) sum += sensor::twister_word(t.bare.step, t.state);
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kDraws);
}
// ratio_table.cpp finds its figures by benchmark name, so a rename here has to be made there too,
// or the row shows dashes.
BENCHMARK(BM_TwisterWords)->Unit(benchmark::kMillisecond);

void BM_StdMt19937Words(benchmark::State& st) {
  std::mt19937 gen(5489u);
  for (auto _ : st) {
    uint32_t sum = 0;
    for (int k = 0; k < kDraws; ++k) sum += gen();
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kDraws);
}
BENCHMARK(BM_StdMt19937Words)->Unit(benchmark::kMillisecond);

void BM_Genrandu(benchmark::State& st) {
  Twister t;
  for (auto _ : st) {
    double sum = 0;
    for (int k = 0; k < kDraws; ++k) sum += sensor::genrandu(t.bare.step, t.state);
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kDraws);
}
BENCHMARK(BM_Genrandu)->Unit(benchmark::kMillisecond);

void BM_StdGenerateCanonical(benchmark::State& st) {
  std::mt19937 gen(5489u);
  for (auto _ : st) {
    double sum = 0;
    // Asking for 53 bits, a double's full precision, costs two 32-bit twister words a draw.
    for (int k = 0; k < kDraws; ++k) sum += std::generate_canonical<double, 53>(gen);
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kDraws);
}
BENCHMARK(BM_StdGenerateCanonical)->Unit(benchmark::kMillisecond);

void BM_Mtziggurat(benchmark::State& st) {
  Twister t;
  for (auto _ : st) {
    double sum = 0;
    for (int k = 0; k < kDraws; ++k) sum += sensor::mtziggurat(t.bare.step, t.state);
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kDraws);
}
BENCHMARK(BM_Mtziggurat)->Unit(benchmark::kMillisecond);

void BM_StdNormalDistribution(benchmark::State& st) {
  std::mt19937 gen(5489u);
  // Kept across iterations because a library may make normals in pairs and hold the second for the
  // next call; a fresh object each time would throw it away.
  std::normal_distribution<double> normal;
  for (auto _ : st) {
    double sum = 0;
    for (int k = 0; k < kDraws; ++k) sum += normal(gen);
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kDraws);
}
BENCHMARK(BM_StdNormalDistribution)->Unit(benchmark::kMillisecond);

// The chart's own entries, with the selectors and first-use rules around the kernels.
struct Variables {
  BareStep bare;
  // Nothing is seeded here: the states start at zero and the flags at false, so any first-use work
  // falls within the timed draws.
  uint32_t method = 0, mcg = 0, shr3[2] = {}, twister[625] = {}, normal_method = 0, normal_state[2] = {};
  bool flags[6] = {};
  // Built from addresses within this same object, so it is declared after the members it refers
  // to. Each state is followed by its own flag, as twister is by flags[3].
  sensor::RandomStreams streams{&method, &flags[0], &mcg, &flags[1], shr3, &flags[2],
                                twister, &flags[3], &normal_method, &flags[4], normal_state, &flags[5]};
};

void BM_ChartRand(benchmark::State& st) {
  Variables v;
  for (auto _ : st) {
    double sum = 0;
    for (int k = 0; k < kDraws; ++k) sum += sensor::rand(v.bare.step, v.streams);
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kDraws);
}
BENCHMARK(BM_ChartRand)->Unit(benchmark::kMillisecond);

void BM_ChartRandn(benchmark::State& st) {
  Variables v;
  for (auto _ : st) {
    double sum = 0;
    for (int k = 0; k < kDraws; ++k) sum += sensor::randn(v.bare.step, v.streams);
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * kDraws);
}
BENCHMARK(BM_ChartRandn)->Unit(benchmark::kMillisecond);

}  // namespace
