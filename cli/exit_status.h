// The exit status of every subcommand, one meaning each.
#pragma once

#include "sim/run.h"

namespace cli {

enum ExitStatus : int {
  kSuccess = 0,
  kStopped = 1,       // the simulation stopped: a chart's stop, or an error raised by the module
  kUsage = 2,         // bad options, an unknown machine or chart
  kDataError = 3,     // a file that cannot be read or written, a damaged snapshot or model file, a full disk
  kInterrupted = 130, // Ctrl-C
};

int exit_status(sim::RunFailure failure);

// What the statuses mean, for --help.
extern const char* const kExitStatusHelp;

}  // namespace cli
