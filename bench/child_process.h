// A program run to its end as a benchmark's subject, with what it cost:
// wall time, processor time, and its own peak resident memory.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ProcessFigures {
  int status = -1;  // exit status, or -1 when it did not start or did not exit normally
  double wall_seconds = 0;
  double processor_seconds = 0;   // user and system
  double peak_resident_bytes = 0;
};

// Runs argv[0] (a path) with its standard streams on /dev/null.
ProcessFigures run_to_end(const std::vector<std::string>& argv);

}  // namespace bench
