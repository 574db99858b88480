// Coverage of a run: the host's coverage recorder counts every point the
// charts report while it is on, and the counts are written as JSON, as the
// debugger command "sf_debug_api coverage" answers them.
#pragma once

#include <string>

#include "sim/module.h"

namespace sim {

void set_coverage_recording(bool on);

// Writes the counts recorded so far; throws std::runtime_error naming the
// file when it cannot be written.
void write_coverage_file(Module& module, const std::string& path);
// The text of that file.
std::string coverage_text(Module& module);

}  // namespace sim
