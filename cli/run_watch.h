// The options that follow a run, shared by the subcommands that run one:
// --progress and --no-progress, --stats, --log-calls FILE and
// --log-calls-detail.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "sim/observers/call_log.h"
#include "sim/observers/progress.h"
#include "sim/observers/run_stats.h"
#include "sim/run.h"

namespace cli {

struct WatchOptions {
  bool progress = false, no_progress = false;
  bool stats = false;
  std::string log_calls;
  bool log_calls_detail = false;
};

void add_watch_options(CLI::App* cmd, WatchOptions& options);

// What follows one run. Made before the run (so that it outlives it) and
// attached to it before it starts.
class RunWatch {
 public:
  // Opens the call log; throws sim::RecordError when it cannot.
  explicit RunWatch(const WatchOptions& options);
  void attach(sim::Run& run);
  // The progress's last line, the run's errors and warnings, the figures,
  // and the call log closed; gives the exit status.
  int report(sim::Run& run, const sim::RunOutcome& outcome);

 private:
  WatchOptions options_;
  std::unique_ptr<sim::CallLog> log_;
  std::unique_ptr<sim::Progress> progress_;
  std::optional<sim::RunStats> stats_;
};

}  // namespace cli
