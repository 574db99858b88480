// One step of the frame assembler in a run (a source read, the block's
// step, a sink written), with and without a state to save at the end,
// against the engine's step alone on the same stream: the run's own cost,
// and that of the copy of the block before each step that a saved state
// needs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <limits>
#include <vector>

#include "sim/run.h"

namespace {

constexpr size_t kChunk = 83, kChunks = 1024;

sim::Module& module() {
  static sim::Module m;
  return m;
}

// Noise with a header now and then, repeated chunk by chunk.
std::vector<unsigned char> stream() {
  std::vector<unsigned char> s(kChunk * kChunks);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(i % 97 < 3 ? (i % 97 == 2 ? 170 : 171) : i * 31);
  return s;
}

sim::Model assembler_model(const std::string& save_state) {
  sim::Model model;
  model.steps = std::numeric_limits<long>::max();  // the benchmark decides how many
  model.blocks.push_back({"assembler", "Bench/Link/Chart", "Brimlow", 6, -1, {}, "", save_state});
  model.sources.push_back({"capture", {{"assembler", "dataIn"}}, "", stream(), sim::RecordFormat::raw,
                           sim::SourceEnd::hold});
  model.sinks.push_back({"frames", {{"assembler", "frameOut"}}, "/dev/null", sim::RecordFormat::raw});
  return model;
}

void run_steps(benchmark::State& st, const std::string& save_state) {
  sim::Run run(module(), assembler_model(save_state));
  run.start();
  for (auto _ : st) {
    run.step();
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(kChunk));
}

void BM_C6RunStep(benchmark::State& st) { run_steps(st, ""); }
BENCHMARK(BM_C6RunStep);

void BM_C6RunStepSavingState(benchmark::State& st) { run_steps(st, "/dev/null"); }
BENCHMARK(BM_C6RunStepSavingState);

void BM_C6EngineStep(benchmark::State& st) {
  sim::Engine engine(module());
  sim::Block& block = engine.add_block(sim::block_of("Brimlow", 6, "Bench/Link/Chart"));
  engine.start();
  std::vector<unsigned char> s = stream();
  size_t chunk = 0;
  for (auto _ : st) {
    std::memcpy(block.input(0), s.data() + kChunk * chunk, kChunk);
    engine.step();
    benchmark::ClobberMemory();
    chunk = chunk + 1 < kChunks ? chunk + 1 : kChunks - 1;  // the last chunk again, as a held source gives it
  }
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(kChunk));
}
BENCHMARK(BM_C6EngineStep);

}  // namespace
