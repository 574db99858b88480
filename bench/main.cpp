// The benchmarks' main: every suite of bench/ run five times over, their
// medians shown, then the ratio table. Arguments given on the command line
// come after the defaults and so override them (--benchmark_repetitions=1
// for a quick look, --benchmark_filter=... for some benchmarks only).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/core_pin.h"
#include "bench/table_reporter.h"
#include "bench/text_table.h"

namespace {

constexpr const char* kDefaults[] = {"--benchmark_repetitions=5", "--benchmark_display_aggregates_only=true"};

void print_table(const bench::TableReporter& reporter) {
  std::string text = bench::table_text(bench::ratio_table(reporter.results()));
  std::printf("\nRatios and throughput: medians of the repetitions, times per iteration in processor time\n\n%s",
              text.c_str());
  for (const std::string& e : reporter.errors()) std::printf("did not run: %s\n", e.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int core = bench::pin_to_one_core();
  if (core >= 0) std::printf("Benchmarks on core %d; the programs they start on every core given\n", core);
  std::vector<char*> args{argv[0]};
  for (const char* d : kDefaults) args.push_back(const_cast<char*>(d));
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  bench::TableReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  print_table(reporter);
  benchmark::Shutdown();
  return 0;
}
