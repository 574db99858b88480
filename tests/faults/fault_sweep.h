// Sweeps of the host's failures on demand over a road: the road runs with
// the k-th call of the kinds in a mask failing, for k = 1, 2, ... until the
// road completes without reaching k, once in each mode. After every failure
// the road must have ended with a clear error, the host must hold no value
// that it did not hold before, and the module must still run clean.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/arrays/host_inspect.h"

namespace testing_support {

struct FailKind {
  const char* name;
  unsigned mask;
};
// Every kind the host can fail, one at a time.
const std::vector<FailKind>& fail_kinds();

// What one run of a road gave: its outputs (as bytes to compare), and
// whether it ended with an error, and its text.
struct RoadRun {
  std::string outputs;
  bool failed = false;
  std::string error;
};
// A road arms the failure (calls `arm`) where the module's part of it
// begins, after what the harness itself sets up.
using Arm = std::function<void()>;
using Road = std::function<RoadRun(const Arm& arm)>;

// The sweep's findings, one line each; empty when the road passed at every k.
// `clean_check` runs after each failure, with nothing armed, and must give
// the same outputs as it gives before the sweep.
std::vector<std::string> sweep(const Road& road, const Road& clean_check, const FailKind& kind, host_fail_mode mode,
                               int* failures_seen = nullptr);

}  // namespace testing_support
