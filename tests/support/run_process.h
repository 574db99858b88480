// Runs a program with arguments and input, and collects what it wrote.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input = {});

// A started program and our ends of its standard input, output and error,
// for tests that talk to it while it runs.
struct Spawned {
  int pid = -1;
  int in = -1, out = -1, err = -1;
};
Spawned spawn_process(const std::vector<std::string>& argv);

// Waits until the program blocks reading its standard input, which it does
// only after it has used every byte written to it so far; false after ten
// seconds without.
bool wait_until_reading_input(int pid);

// The command line under test.
inline std::string brimlow() { return BRIMLOW_BIN; }

}  // namespace testing_support
