#include "tests/faults/fault_sweep.h"

namespace testing_support {

namespace {

constexpr int kMostCalls = 200000;  // a road that never completes under failures is a finding too

struct Counts {
  size_t live = host_live_arrays(), persistent = host_persistent_arrays();
  bool operator==(const Counts&) const = default;
};

const Arm nothing_armed = [] {};

std::string at(int k, const char* what) { return "call " + std::to_string(k) + ": " + what; }

// One failing run at call k: the findings it shows, and whether it fired.
bool failing_run(const Road& road, const RoadRun& reference, const Road& clean_check, const RoadRun& clean,
                 const FailKind& kind, host_fail_mode mode, int k, std::vector<std::string>& findings) {
  Counts before;
  RoadRun run = road([&] { host_fail_on(kind.mask, k, mode); });
  bool fired = host_fail_fired();
  host_fail_disarm();
  if (!(Counts() == before)) findings.push_back(at(k, "the host holds values that it did not hold before the road"));
  if (!fired) {
    if (run.failed) findings.push_back(at(k, "the road failed with nothing failing: ") + run.error);
    return false;
  }
  if (run.failed && run.error.empty()) findings.push_back(at(k, "the road failed with an empty error text"));
  // A failure the road gets over must leave its outputs as they are without one.
  if (!run.failed && run.outputs != reference.outputs)
    findings.push_back(at(k, "a failure was taken as success and the outputs differ"));
  RoadRun after = clean_check(nothing_armed);
  if (after.failed || after.outputs != clean.outputs)
    findings.push_back(at(k, "the module no longer runs clean after the failure: ") + after.error);
  return true;
}

}  // namespace

const std::vector<FailKind>& fail_kinds() {
  static const std::vector<FailKind> kinds = [] {
    std::vector<FailKind> list;
    for (int kind : {HOST_FAIL_ALLOCATION, HOST_FAIL_ARRAY, HOST_FAIL_NAMED_FUNCTION, HOST_FAIL_MATLAB_CALL,
                     HOST_FAIL_DEBUGGER, HOST_FAIL_COVERAGE})
      list.push_back({host_fail_kind_name(static_cast<host_fail_kind>(kind)), HOST_FAIL_MASK(kind)});
    return list;
  }();
  return kinds;
}

std::vector<std::string> sweep(const Road& road, const Road& clean_check, const FailKind& kind, host_fail_mode mode,
                               int* failures_seen) {
  std::vector<std::string> findings;
  RoadRun reference = road(nothing_armed), clean = clean_check(nothing_armed);
  if (reference.failed || clean.failed) return {"the road fails with nothing failing: " + reference.error + clean.error};
  int k = 1;
  while (k < kMostCalls && failing_run(road, reference, clean_check, clean, kind, mode, k, findings) &&
         findings.size() < 10)
    ++k;
  if (k >= kMostCalls) findings.push_back("the road was still failing at call " + std::to_string(k));
  if (failures_seen) *failures_seen = k - 1;
  return findings;
}

}  // namespace testing_support
