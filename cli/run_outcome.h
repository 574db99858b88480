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

// Closes the file a run wrote its results to; a failure is a data error of
// the run, unless one already said that its writes failed.
void close_output(OutputFile& out, sim::RunOutcome& outcome);

}  // namespace cli
