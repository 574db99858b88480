/*
 * Registers the options that follow a run and carries them out. The RunWatch constructor opens the
 * call log and decides on progress, attach() hooks both to the run, and report() finishes them and
 * settles the exit status. These must be called in that order, with the run in between attach()
 * and report().
 */
#include "cli/run_watch.h"

#include <unistd.h>

#include <cstdio>

#include "cli/run_outcome.h"

namespace cli {

namespace {
// A run that draws its progress without being asked does so once it has lasted this long.
constexpr double kUnaskedProgressDelay = 1.0;
}  // namespace

void add_watch_options(CLI::App* cmd, WatchOptions& o) {
  auto* progress = cmd->add_flag("--progress", o.progress,
                                 "Show the run's progress on stderr (by default: when stderr is a terminal and the "
                                 "run lasts over a second)");
  cmd->add_flag("--no-progress", o.no_progress, "Never show the run's progress")->excludes(progress);
  cmd->add_flag("--stats", o.stats, "At the end, print the run's figures on stderr");
  auto* log = cmd->add_option("--log-calls", o.log_calls,
                              "Write one line per call of the host into the module to FILE");
  cmd->add_flag("--log-calls-detail", o.log_calls_detail,
                "In the call log, also list each host service the module called during each call")
      ->needs(log);
}

RunWatch::RunWatch(const WatchOptions& o) : options_(o) {
  if (!o.log_calls.empty()) log_ = std::make_unique<sim::CallLog>(o.log_calls, o.log_calls_detail);
  bool terminal = isatty(STDERR_FILENO) != 0;
  // --progress draws at once, even when stderr is no terminal; otherwise a terminal is needed,
  // --no-progress must be absent and the delay applies.
  if (o.progress || (terminal && !o.no_progress))
    progress_ = std::make_unique<sim::Progress>(
        stderr, sim::ProgressSettings{terminal, o.progress ? 0.0 : kUnaskedProgressDelay});
}

void RunWatch::attach(sim::Run& run) {
  if (log_) log_->attach(run);
  if (progress_) progress_->attach(run);
  // Left empty without --stats, which is what report() tests.
  if (options_.stats) stats_.emplace();
}

int RunWatch::report(sim::Run& run, const sim::RunOutcome& outcome) {
  // Progress shares stderr with the messages below, so it is finished before they are printed.
  if (progress_) progress_->finish(run);
  int status = report_outcome(outcome);
  if (stats_) std::fprintf(stderr, "%s", sim::stats_text(stats_->figures(run, outcome)).c_str());
  if (log_) {
    try {
      log_->close();
    } catch (const sim::RecordError& e) {
      std::fprintf(stderr, "brimlow: %s\n", e.what());
      // A log that fails to close spoils a successful run's status but does not replace the status
      // of a failed one.
      if (status == 0) status = 1;
    }
  }
  return status;
}

}  // namespace cli
