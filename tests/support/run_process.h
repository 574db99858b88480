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

// The command line under test.
inline std::string brimlow() { return BRIMLOW_BIN; }

}  // namespace testing_support
