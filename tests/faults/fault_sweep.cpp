/*
 * Runs a road repeatedly with one host call failing at a time and turns what goes wrong into lines
 * of text. `sweep` first runs the road and the clean check with nothing armed, then calls
 * `failing_run` with a growing k until it returns false, which means the armed failure was never
 * reached. Each failing run is judged against those first runs and against host counts taken just
 * before it. The armed failure lives in the host between calls, so it is disarmed before the clean
 * check runs.
 */
#include "tests/faults/fault_sweep.h"

#include <cctype>

namespace testing_support {

namespace {

constexpr int kMostCalls = 200000;  // a road that never completes under failures is a finding too
constexpr int kEveryCallUpTo = 100;  // a strided sweep still fails each of the first calls

// The member initialisers read the host, so `Counts before;` records the moment it is declared and
// a later `Counts()` takes a new reading to compare with it.
struct Counts {
  size_t live = host_live_arrays(), persistent = host_persistent_arrays();
  bool operator==(const Counts&) const = default;
};

// A lambda that does nothing, not an empty Arm: a road calls its `arm`, and calling an empty
// std::function throws.
const Arm nothing_armed = [] {};

std::string at(int k, const std::string& what) { return "call " + std::to_string(k) + ": " + what; }

const std::string* file_in(const std::map<std::string, std::string>& files, const std::string& name) {
  auto it = files.find(name);
  return it == files.end() ? nullptr : &it->second;
}

bool same_file(const std::string* a, const std::string* b) {
  // Two nulls are equal, so a file absent both times counts as unchanged; a single null is a
  // difference.
  return a == b || (a && b && comparable(*a) == comparable(*b));
}

// Each file of the road's folder is as it was before the road or as a clean
// run leaves it (or, after a road that ended early, whole): never half
// written, never a scrap left beside it.
void check_files(int k, const RoadRun& run, const RoadRun& reference, const FileCheck& whole,
                 std::vector<std::string>& findings) {
  std::map<std::string, std::string> names = run.files_before;
  // The union of both maps, so a deleted file and a new one are both checked. A scrap has no entry
  // before or in the clean run, so it matches neither and is reported.
  names.insert(run.files_after.begin(), run.files_after.end());
  for (const auto& [name, unused] : names) {
    const std::string* after = file_in(run.files_after, name);
    const std::string* clean = file_in(reference.files_after, name);
    if (same_file(after, file_in(run.files_before, name)) || same_file(after, clean)) continue;
    std::string wrong = after ? "is neither its old content nor a whole new one" : "is gone";
    // An empty answer clears the file. A missing file never gets here, so it stays a finding even
    // when the road ended early.
    if (after && run.ended_early && whole) wrong = whole(name, *after, clean);
    if (wrong.empty()) continue;
    findings.push_back(at(k, name + " " + wrong +
                                 (run.failed ? ", after the error: " + run.error : ", and the road did not fail")));
  }
}

// One failing run at call k: the findings it shows, and whether it fired.
bool failing_run(const Road& road, const RoadRun& reference, const Road& clean_check, const RoadRun& clean,
                 const FailKind& kind, host_fail_mode mode, int k, const FileCheck& whole,
                 std::vector<std::string>& findings) {
  Counts before;
  RoadRun run = road([&] { host_fail_on(kind.mask, k, mode); });
  bool fired = host_fail_fired();
  host_fail_disarm();
  if (!(Counts() == before)) findings.push_back(at(k, "the host holds values that it did not hold before the road"));
  if (!run.fault.empty()) findings.push_back(at(k, run.fault));
  check_files(k, run, reference, whole, findings);
  // k lies past the last call of this kind, so the run was an undisturbed one: an error here is
  // the road's own, and false ends the sweep.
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

void PrintTo(const FailKind& kind, std::ostream* os) { *os << kind.name; }

const char* mode_name(host_fail_mode mode) { return mode == HOST_FAIL_PERSISTENT ? "persistent" : "transient"; }

std::string test_name(std::string words) {
  for (char& c : words) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return words;
}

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

const std::vector<FailKind>& fail_kinds_with_file_writes() {
  static const std::vector<FailKind> kinds = [] {
    std::vector<FailKind> list = fail_kinds();
    list.push_back({host_fail_kind_name(HOST_FAIL_FILE_WRITE), HOST_FAIL_MASK(HOST_FAIL_FILE_WRITE)});
    return list;
  }();
  return kinds;
}

std::string comparable(const std::string& bytes) {
  constexpr size_t kMatTextBytes = 116;
  // A file of 116 bytes or fewer is compared whole, so one cut off inside its opening text is not
  // reduced to nothing.
  bool mat = bytes.rfind("MATLAB 5.0 MAT-file", 0) == 0 && bytes.size() > kMatTextBytes;
  return mat ? bytes.substr(kMatTextBytes) : bytes;
}

std::vector<std::string> sweep(const Road& road, const Road& clean_check, const FailKind& kind, host_fail_mode mode,
                               int* failures_seen, const FileCheck& whole, int stride) {
  std::vector<std::string> findings;
  RoadRun reference = road(nothing_armed), clean = clean_check(nothing_armed);
  // Without a good reference nothing can be compared. This returns before `failures_seen` is
  // written, so the caller's own starting value stays.
  if (reference.failed || clean.failed || !reference.fault.empty())
    return {"the road fails with nothing failing: " + reference.error + clean.error + reference.fault};
  int k = 1, failures = 0;
  while (k < kMostCalls && failing_run(road, reference, clean_check, clean, kind, mode, k, whole, findings) &&
         findings.size() < 10) {
    ++failures;
    // With stride 3, k runs 1, 2, ... 100, then 103, 106. A stride below 1 would keep k from
    // advancing past 100.
    k += k < kEveryCallUpTo ? 1 : stride;
  }
  if (k >= kMostCalls) findings.push_back("the road was still failing at call " + std::to_string(k));
  if (failures_seen) *failures_seen = failures;
  return findings;
}

}  // namespace testing_support
