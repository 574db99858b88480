// Whether a snapshot file would load into a block of a chart: the file is
// loaded into a fresh block of that chart, started as a run starts it, so
// the answer is the module's own.
#pragma once

#include <string>

#include "sim/module.h"

namespace sim {

// Empty when the file would load; else why not, naming the file.
std::string snapshot_refusal(Module& module, const std::string& path, const std::string& machine, double chart);

}  // namespace sim
