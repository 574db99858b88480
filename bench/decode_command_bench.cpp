// `brimlow decode` as a process, as a user runs it, over a capture of
// 100 MB of telemetry frames made once in a temporary folder and read warm
// (a first run, untimed, brings it and the program into memory). Each
// repetition times one whole run: its wall time (the rate the table shows),
// its processor time, and its peak resident memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "sim/decoders/link_format.h"
#include "tests/support/telemetry.h"

namespace {

constexpr size_t kCaptureBytes = size_t{100} << 20;
constexpr size_t kWriteBytes = size_t{1} << 20;  // the capture is written a piece of this size at a time
constexpr int kIdleBytesCycle = 5;               // frame k is followed by k % 5 zero bytes

// The link as the aircraft sends it: frames of the built-in flight's
// telemetry with a few idle bytes between them, cut at the capture's size.
// False when the file cannot be written whole.
bool write_capture(std::ofstream& out) {
  std::string piece;
  size_t written = 0;
  for (int k = 0; written < kCaptureBytes; ++k) {
    piece += {char(sim::kHeaderMark), char(sim::kHeaderMark), char(sim::kHeaderEnd)};
    testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(k));
    piece.append(reinterpret_cast<const char*>(p.data()), p.size());
    piece.append(static_cast<size_t>(k % kIdleBytesCycle), '\0');
    if (piece.size() < kWriteBytes && written + piece.size() < kCaptureBytes) continue;
    size_t n = std::min(piece.size(), kCaptureBytes - written);
    if (!out.write(piece.data(), static_cast<std::streamsize>(n))) return false;
    written += n;
    piece.clear();
  }
  return static_cast<bool>(out.flush());
}

// The capture in its own temporary folder, removed at exit.
struct CaptureFile {
  std::filesystem::path folder, path;
  std::string error;  // what went wrong in making it, if anything did
  CaptureFile() {
    std::error_code no_folder;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(no_folder);
    std::string name = (temporary / "brimlow-bench-XXXXXX").string();
    if (no_folder || !mkdtemp(name.data())) {
      error = no_folder ? "the temporary folder (TMPDIR) is not a folder; set TMPDIR to one with 100 MB free"
                        : "cannot make a folder for the capture in " + temporary.string() + "; set TMPDIR to another";
      return;
    }
    folder = name;
    path = folder / "capture.bin";
    std::ofstream out(path, std::ios::binary);
    if (!write_capture(out))
      error = "cannot write the capture " + path.string() + "; free some space in the temporary folder (TMPDIR)";
  }
  ~CaptureFile() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

const CaptureFile& capture() {
  static CaptureFile file;
  return file;
}

std::vector<std::string> decode_command(const std::string& out_format) {
  return {BRIMLOW_BIN, "decode", capture().path.string(), "--out-format", out_format, "--out", "/dev/null"};
}

std::string failure_text(const std::vector<std::string>& argv, int status) {
  std::string command;
  for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
  if (status < 0) return "`" + command + "` did not start or did not exit; `make build` builds the program";
  return "`" + command + "` ended with status " + std::to_string(status) + "; run it by hand to see why";
}

void run_decode_command(benchmark::State& st, const std::string& out_format) {
  if (!capture().error.empty()) return st.SkipWithError(capture().error.c_str());
  std::vector<std::string> argv = decode_command(out_format);
  static std::set<std::string> warm;
  if (warm.insert(out_format).second) bench::run_to_end(argv);
  double processor_seconds = 0, peak_resident = 0;
  for (auto _ : st) {
    bench::ProcessFigures f = bench::run_to_end(argv);
    if (f.status != 0) {
      st.SkipWithError(failure_text(argv, f.status).c_str());
      break;
    }
    st.SetIterationTime(f.wall_seconds);
    processor_seconds += f.processor_seconds;
    peak_resident = std::max(peak_resident, f.peak_resident_bytes);
  }
  double bytes = static_cast<double>(st.iterations()) * kCaptureBytes;
  st.SetBytesProcessed(static_cast<int64_t>(bytes));
  if (processor_seconds > 0)
    st.counters["processor_bytes_per_second"] = benchmark::Counter(bytes / processor_seconds, {}, benchmark::Counter::kIs1024);
  st.counters["peak_resident_bytes"] = benchmark::Counter(peak_resident, {}, benchmark::Counter::kIs1024);
}

void BM_DecodeCommandRaw100MB(benchmark::State& st) { run_decode_command(st, "raw"); }
BENCHMARK(BM_DecodeCommandRaw100MB)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DecodeCommandCsv100MB(benchmark::State& st) { run_decode_command(st, "csv"); }
BENCHMARK(BM_DecodeCommandCsv100MB)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
