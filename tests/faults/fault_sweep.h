// Sweeps of the host's failures on demand over a road: the road runs with
// the k-th call of the kinds in a mask failing, for k = 1, 2, ... until the
// road completes without reaching k, once in each mode. After every failure
// the road must have ended with a clear error, the host must hold no value
// that it did not hold before, and the module must still run clean.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/arrays/host_inspect.h"

namespace testing_support {

struct FailKind {
  const char* name;
  unsigned mask;
};
void PrintTo(const FailKind& kind, std::ostream* os);
const char* mode_name(host_fail_mode mode);
// A test's name from a case's words: letters and digits kept, "_" for the rest.
std::string test_name(std::string words);

// Every kind of the host's services that the module calls, one at a time.
const std::vector<FailKind>& fail_kinds();
// Those and the product's own file writes, for roads that write files.
const std::vector<FailKind>& fail_kinds_with_file_writes();

// What one run of a road gave: its outputs (as bytes to compare), and
// whether it ended with an error, and its text.
struct RoadRun {
  std::string outputs;
  bool failed = false;
  std::string error;
  // The files of the road's folder by name, before it ran and after (a file
  // absent is no entry): after a failure each must be as before or as a
  // clean run leaves it, whole.
  std::map<std::string, std::string> files_before, files_after;
  // The road stopped part-way and keeps what it did until then: its files
  // may then also be whole ones of that shorter road.
  bool ended_early = false;
  // What went wrong beyond the road failing, such as an error that escaped
  // the function meant to report it; empty when nothing did.
  std::string fault;
};
// A road arms the failure (calls `arm`) where the module's part of it
// begins, after what the harness itself sets up.
using Arm = std::function<void()>;
using Road = std::function<RoadRun(const Arm& arm)>;

// What is wrong with a file that a road which ended early left (its name,
// its bytes, and what a clean road leaves, or null); "" when it is whole.
using FileCheck = std::function<std::string(const std::string& name, const std::string& bytes, const std::string* clean)>;

// The sweep's findings, one line each; empty when the road passed at every k.
// `clean_check` runs after each failure, with nothing armed, and must give
// the same outputs as it gives before the sweep. `whole` judges the files
// of a road that ended early; without it they must be as before or as clean.
// A `stride` above 1 fails each of the first 100 calls, then every
// stride-th: a prime stride meets every place of a road that repeats with
// another period.
std::vector<std::string> sweep(const Road& road, const Road& clean_check, const FailKind& kind, host_fail_mode mode,
                               int* failures_seen = nullptr, const FileCheck& whole = nullptr, int stride = 1);

// A file's bytes to compare: a MAT-file's without its opening text, which
// holds the time it was written.
std::string comparable(const std::string& bytes);

}  // namespace testing_support
