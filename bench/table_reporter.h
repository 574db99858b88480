// A display reporter for Google Benchmark that passes every report on to
// the reporter the command line chose (--benchmark_format) and keeps what
// the ratio table needs: each benchmark's medians over its repetitions (or
// its one run, when it ran once), and the errors of those that failed.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ratio_table.h"

namespace bench {

class TableReporter : public benchmark::BenchmarkReporter {
 public:
  explicit TableReporter(benchmark::BenchmarkReporter* display) : display_(display) {}
  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override { display_->Finalize(); }

  const BenchResults& results() const { return results_; }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  void keep(const Run& run);
  benchmark::BenchmarkReporter* display_;
  BenchResults results_;
  std::vector<std::string> medians_;  // names whose figures are medians
  std::vector<std::string> errors_;
};

}  // namespace bench
