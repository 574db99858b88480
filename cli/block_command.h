// `brimlow block MACHINE CHART`: one block from start to terminate over
// input records.
#pragma once

#include <optional>
#include <string>

#include "cli/record_io.h"

namespace cli {

struct BlockOptions {
  std::string machine;
  double chart = 0;
  std::string path;  // empty: MACHINE/Chart N/eML_blk_kernel
  std::optional<long> steps;
  std::string in, out;  // empty or "-": standard input and output
  Format format = Format::raw;
  std::string save_state;  // a snapshot file written after the last step
  std::string load_state;  // a snapshot file applied after initialise
  std::string coverage;    // a JSON file of the coverage recorded over the run
};

// Runs the block; returns the exit status (0, or 1 when a step or method
// stopped), with the block's error text on stderr as it stands.
int run_block(const BlockOptions& options);

}  // namespace cli
