/*
 * Each batch of runs goes to the display reporter first, then run by run into the errors or, by
 * table name, into the results, while a separate list remembers which names already hold a median.
 */
#include "bench/table_reporter.h"

#include <algorithm>

namespace bench {

namespace {

constexpr const char* kMedian = "median";

// The name the table knows a benchmark by: its function and arguments.
std::string table_name(const benchmark::BenchmarkReporter::Run& run) {
  // Suffixes such as real_time are left out: BM_PipeBlock6ToBlock5/real_time is filed as
  // BM_PipeBlock6ToBlock5.
  const benchmark::BenchmarkName& n = run.run_name;
  return n.args.empty() ? n.function_name : n.function_name + "/" + n.args;
}

std::optional<double> counter(const benchmark::BenchmarkReporter::Run& run, const char* name) {
  auto found = run.counters.find(name);
  if (found == run.counters.end()) return std::nullopt;
  return found->second.value;
}

BenchFigures figures_of(const benchmark::BenchmarkReporter::Run& run) {
  // The adjusted time is per iteration in the run's own unit: 2.5 ms / 1e3 * 1e9 gives 2,500,000
  // ns.
  double ns = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
  return {ns, counter(run, "bytes_per_second"), counter(run, "processor_bytes_per_second"),
          counter(run, "peak_resident_bytes")};
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
  display_->ReportRuns(runs);
  for (const Run& run : runs) keep(run);
}

// A median replaces whatever single run came before it; a single run never
// replaces a median.
void TableReporter::keep(const Run& run) {
  std::string name = table_name(run);
  if (run.error_occurred) {
    std::string error = name + ": " + run.error_message;
    // Repetitions that fail alike leave one entry, and figures kept earlier stay.
    if (!contains(errors_, error)) errors_.push_back(error);
    return;
  }
  bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == kMedian;
  // Other aggregates share the single run's table name and would overwrite its figures.
  if (run.run_type == Run::RT_Aggregate && !median) return;
  if (!median && contains(medians_, name)) return;
  results_[name] = figures_of(run);
  if (median) medians_.push_back(name);
}

}  // namespace bench
