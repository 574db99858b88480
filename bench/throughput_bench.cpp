// Whole captures end to end: a warm 100 MB capture of the link (a file in
// the page cache) through decode_capture, through a model of the assembler
// feeding the decoder with a raw sink, and through `brimlow block Brimlow 6
// | brimlow block Brimlow 5`; and the block road alone over the same bytes,
// the bound the others approach. Throughput counts capture bytes.
// In-process runs count processor time; the pipe counts wall time, since
// its two processes run side by side.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "sim/decoders/link_frames.h"
#include "sim/engine.h"
#include "sim/install_paths.h"
#include "sim/run.h"

namespace {

constexpr size_t kCaptureBytes = 100'000'000;

sim::Module& module() {
  static sim::Module m;
  return m;
}

// Frames back to back with random payloads, and now and then a stray byte
// between two frames, so that frames fall anywhere in a chunk.
std::vector<unsigned char> capture_bytes() {
  std::mt19937_64 random(16);
  std::vector<unsigned char> s;
  s.reserve(kCaptureBytes + 84);
  while (s.size() < kCaptureBytes) {
    s.insert(s.end(), {171, 171, 170});
    for (int i = 0; i < 80; ++i) s.push_back(static_cast<unsigned char>(random()));
    if (random() % 8 == 0) s.push_back(5);
  }
  s.resize(kCaptureBytes);
  return s;
}

// The capture's file, written once per benchmark process. It is unlinked as
// soon as it is written and reached through the process's own descriptor,
// so it goes with the process however that ends (a benchmark killed or
// interrupted included); the commands the pipe benchmark starts open it
// by the same path.
const std::string& capture_file() {
  static std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/brimlow-capture-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd >= 0) unlink(name.c_str());
    std::vector<unsigned char> bytes = capture_bytes();
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::fprintf(stderr, "cannot write the benchmark's capture %s\n", name.c_str());
      std::exit(1);
    }
    return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
  }();
  return path;
}

void count_capture(benchmark::State& st) {
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(kCaptureBytes));
}

void BM_DecodeCapture100MB(benchmark::State& st) {
  const std::string& path = capture_file();
  long frames = 0;
  for (auto _ : st) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    sim::CaptureSummary s = sim::decode_capture(module(), in, path, [&](const sim::CaptureFrame&) { ++frames; });
    std::fclose(in);
    if (s.outcome.failure != sim::RunFailure::none) st.SkipWithError("the capture did not decode");
  }
  benchmark::DoNotOptimize(frames);
  count_capture(st);
}
BENCHMARK(BM_DecodeCapture100MB)->Unit(benchmark::kMillisecond);

sim::ModelBlock link_block(const std::string& name, double chart) {
  return {name, "Bench/Link/" + name, "Brimlow", chart, -1, {}, "", ""};
}

// The capture file into an assembler, its frames into a decoder, the
// decoder's values to /dev/null.
sim::Model link_model() {
  sim::Model model;
  model.blocks = {link_block("assembler", 6), link_block("decoder", 5)};
  model.connections = {{{"assembler", "frameOut"}, {"decoder", "frameIn"}}};
  model.sources.push_back({"capture", {{"assembler", "dataIn"}}, capture_file(), {}, sim::RecordFormat::raw,
                           sim::SourceEnd::stop});
  model.sinks.push_back({"values", {{"decoder", "frameOut"}}, "/dev/null", sim::RecordFormat::raw});
  return model;
}

void BM_LinkModel100MB(benchmark::State& st) {
  sim::Model model = link_model();
  for (auto _ : st) {
    sim::Run run(module(), model);
    sim::RunOutcome outcome = sim::run_to_end(run);
    if (outcome.failure != sim::RunFailure::none) st.SkipWithError("the model did not run to its end");
  }
  count_capture(st);
}
BENCHMARK(BM_LinkModel100MB)->Unit(benchmark::kMillisecond);

// The road alone over the same capture from memory: the assembler and the
// decoder stepped by the engine, each chunk copied to the assembler's
// input. What a run adds to this is its sources, sinks and observers.
void BM_LinkRoad100MB(benchmark::State& st) {
  std::vector<unsigned char> bytes = capture_bytes();
  for (auto _ : st) {
    sim::Engine engine(module());
    sim::Block& assembler = engine.add_block(sim::block_of("Brimlow", 6, "Bench/Link/assembler"));
    sim::Block& decoder = engine.add_block(sim::block_of("Brimlow", 5, "Bench/Link/decoder"));
    engine.connect(assembler, 1, decoder, 0);
    engine.start();
    for (size_t at = 0; at + 83 <= bytes.size(); at += 83) {
      std::memcpy(assembler.input(0), bytes.data() + at, 83);
      engine.step();
    }
    benchmark::DoNotOptimize(decoder.output(1));
    engine.terminate();
  }
  count_capture(st);
}
BENCHMARK(BM_LinkRoad100MB)->Unit(benchmark::kMillisecond);

std::string command_line_program() { return sim::own_folder() + "/brimlow"; }

// The assembler's frames through a pipe into the decoder, two processes:
// wall time.
void BM_PipeBlock6ToBlock5(benchmark::State& st) {
  std::string brimlow = command_line_program();
  std::string line = brimlow + " block Brimlow 6 --in " + capture_file() + " 2>/dev/null | " + brimlow +
                     " block Brimlow 5 --out /dev/null";
  bench::ProcessFigures f;
  for (auto _ : st) {
    f = bench::run_to_end({"/bin/sh", "-c", line});
    if (f.status != 0) st.SkipWithError(("cannot run " + line).c_str());
  }
  count_capture(st);
}
BENCHMARK(BM_PipeBlock6ToBlock5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
