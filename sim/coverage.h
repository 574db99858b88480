// Coverage of a run: the host's coverage recorder counts every point the
// charts report while it is on, and the run writes a coverage report
// (sim/coverage_report.h) of them as JSON.
#pragma once

#include <string>

namespace sim {

// Turning recording on starts the counts afresh.
void set_coverage_recording(bool on);

// The report of what was recorded so far, as the text of a coverage file.
std::string coverage_text();
// Writes that report whole or not at all; throws std::runtime_error naming
// the file when it cannot be written.
void write_coverage_file(const std::string& path);

}  // namespace sim
