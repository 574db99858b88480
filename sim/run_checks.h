// The checks of a run's files before its first step, beside those that
// opening them makes (every input opens and holds a stream of bytes, every
// output can be created in its folder): no file is both read and written,
// and no file is written twice. The one exception is a snapshot file that a
// run both loads and saves: it is read whole before the first step and
// replaced at the end, as a checkpoint is.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "sim/input_file.h"

namespace sim {

// Two uses of one file that cannot go together: the message names both.
struct RunCheckError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class FileRole { input, output, loaded_snapshot, saved_snapshot };

struct FileUse {
  std::string name;       // as the model or the command line gives it
  std::string target;     // an output's file after symbolic links; empty for an input
  FileIdentity identity;  // the file as it stands now
  FileRole role;
};

// Throws RunCheckError for the first two uses that clash.
void check_files_apart(const std::vector<FileUse>& uses);

}  // namespace sim
