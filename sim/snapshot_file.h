// Snapshot files: a block's simulation state in a MAT-file, as one variable
// `snapshot`, a struct of
//   machine, chart   the block's chart
//   checksum         the chart's four checksum numbers (1-by-4 double)
//   values           the raw snapshot elements in layout order (n-by-1 cell)
//   description      the chart's snapshot description
#pragma once

#include <stdexcept>
#include <string>

#include "sim/engine.h"

namespace sim {

// A snapshot file that cannot be written, or that is missing, damaged or of
// another chart: the message names the file and the item.
struct SnapshotFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void save_snapshot_file(Engine& engine, Block& block, const std::string& path);

// Checks the whole file against the block's snapshot before the block sees
// any of it, so a bad file changes nothing.
void load_snapshot_file(Engine& engine, Block& block, const std::string& path);

}  // namespace sim
