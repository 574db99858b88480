// Which chart a snapshot file (sim/snapshot_file.h) is of, for a front end
// that builds the block to load it into.
#pragma once

#include <string>

namespace sim {

struct SnapshotChart {
  std::string machine;
  double chart;
};

// Throws SnapshotFileError when the file is missing or damaged or names no chart.
SnapshotChart snapshot_file_chart(const std::string& path);

}  // namespace sim
