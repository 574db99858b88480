// Snapshot files: a block's simulation state in a MAT-file, as one variable
// `snapshot`, a struct of
//   machine, chart   the block's chart
//   checksum         the chart's four checksum numbers (1-by-4 double)
//   values           the raw snapshot elements in layout order (n-by-1 cell)
//   description      the chart's snapshot description
#pragma once

#include <string>

#include "sim/engine.h"

namespace cli {

void save_state_file(sim::Engine& engine, sim::Block& block, const std::string& path, const std::string& machine,
                     double chart);

// Checks the whole file against the block's snapshot before the block sees
// any of it, so a bad file changes nothing; throws std::runtime_error
// naming the file and the item.
void load_state_file(sim::Engine& engine, sim::Block& block, const std::string& path, const std::string& machine,
                     double chart);

}  // namespace cli
