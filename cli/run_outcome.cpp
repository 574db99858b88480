/*
 * Settles how a run ends for its caller: output closed, messages on stderr, exit status.
 * close_output() has to come before report_outcome(), because it may still add an error to the
 * outcome.
 */
#include "cli/run_outcome.h"

#include <cstdio>
#include <stdexcept>

#include "cli/exit_status.h"

namespace cli {

int report_outcome(const sim::RunOutcome& outcome) {
  for (const sim::RunError& e : outcome.errors) {
    std::fprintf(stderr, "%s%s\n", e.kind == sim::RunFailure::data ? "brimlow: " : "", e.text.c_str());
    if (!e.where.empty()) std::fprintf(stderr, "%s\n", e.where.c_str());
  }
  for (const std::string& w : outcome.warnings) std::fprintf(stderr, "brimlow: %s\n", w.c_str());
  return exit_status(outcome.failure);
}

void close_output(OutputFile& out, sim::RunOutcome& outcome) {
  if (outcome.failure == sim::RunFailure::data) return;  // a run with a data error changes no file
  try {
    out.close();
  } catch (const sim::OutputClosed&) {
    outcome.reader_gone = true;
  } catch (const std::runtime_error& e) {
    // An earlier failure keeps deciding the exit status; the close error is listed beside it
    // either way.
    if (outcome.failure == sim::RunFailure::none) outcome.failure = sim::RunFailure::data;
    outcome.errors.push_back({sim::RunFailure::data, e.what(), {}});
  }
}

}  // namespace cli
