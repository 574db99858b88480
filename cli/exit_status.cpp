/*
 * Maps the way a run failed to the process's exit status and holds the help text that explains
 * those statuses. The mapping, the text and the header's enum must change together.
 */
#include "cli/exit_status.h"

namespace cli {

int exit_status(sim::RunFailure failure) {
  switch (failure) {
    case sim::RunFailure::none: return kSuccess;
    case sim::RunFailure::stopped: return kStopped;
    case sim::RunFailure::usage: return kUsage;
    case sim::RunFailure::data: return kDataError;
    case sim::RunFailure::interrupted: return kInterrupted;
  }
  // Reached only by a value that has no case above, which then counts as stopped.
  return kStopped;
}

const char* const kExitStatusHelp =
    "Exit status: 0 success; 1 the simulation stopped (a chart's stop, or an error raised by the module);\n"
    "2 usage (bad options, an unknown machine or chart); 3 input, output or data error (a file that cannot\n"
    "be read or written, a directory, a damaged snapshot or model file, a full disk); 130 interrupted (Ctrl-C).";

}  // namespace cli
