#include "cli/run_outcome.h"

#include <cstdio>

namespace cli {

int report_outcome(const sim::RunOutcome& outcome) {
  for (const sim::RunError& e : outcome.errors)
    std::fprintf(stderr, "%s%s\n", e.kind == sim::RunFailure::stopped ? "" : "brimlow: ", e.text.c_str());
  for (const std::string& w : outcome.warnings) std::fprintf(stderr, "brimlow: %s\n", w.c_str());
  return outcome.failure == sim::RunFailure::none ? 0 : 1;
}

}  // namespace cli
