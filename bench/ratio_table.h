// The table that ends `make bench`: each road step against its bare kernel,
// the random streams against their standard-library peers, steps against a
// time, and the throughput and resident memory of whole captures, each
// figure beside its target. Benchmarks that did not run show as "—".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// What one benchmark reported: the medians of its repetitions.
struct BenchFigures {
  std::optional<double> processor_ns;                // processor time per iteration
  std::optional<double> bytes_per_second;            // as the benchmark timed it
  std::optional<double> processor_bytes_per_second;  // per second of a process's processor time
  std::optional<double> peak_resident_bytes;         // of a process it ran
};

// By benchmark name (with its arguments, as "BM_C6Step/stream:0").
using BenchResults = std::map<std::string, BenchFigures>;

// Cells of one part of the table; every row has as many cells as the header.
struct TableSection {
  std::string title;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

std::vector<TableSection> ratio_table(const BenchResults& results);

}  // namespace bench
