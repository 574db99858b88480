// What a finished run prints on stderr, and the exit status it gives.
#pragma once

#include "cli/output_file.h"
#include "sim/run.h"

namespace cli {

// Each error as it stands (a chart's stop, a module error, with the line
// saying where) or behind "brimlow: " (a file or record error); each
// warning and note behind "brimlow: ". The status as cli/exit_status.h
// gives it.
int report_outcome(const sim::RunOutcome& outcome);

// Puts the file a run wrote its results to in its target's place, unless
// the run had a data error (then the target stays as it was); a failure to
// do so is a data error of the run.
void close_output(OutputFile& out, sim::RunOutcome& outcome);

}  // namespace cli
