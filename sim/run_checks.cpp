/*
 * Compares each pair of a run's file uses and throws at the first pair that meets in one file with
 * at least one side writing it. Two uses meet by file identity or, when both write, by resolved
 * target, which also works before the file exists.
 */
#include "sim/run_checks.h"

namespace sim {

namespace {

bool writes(FileRole r) { return r == FileRole::output || r == FileRole::saved_snapshot; }

// Whether the two uses name one regular file (or, for two outputs, one
// file that does not exist yet).
bool one_file(const FileUse& a, const FileUse& b) {
  // Only regular files clash here, so one device may be both read and written.
  if (a.identity.regular && b.identity.regular && a.identity.same_file(b.identity)) return true;
  bool replaced = !a.identity.exists || a.identity.regular;  // a device or a pipe is written in place
  // Standard output comes with an empty target, which must not count as equal to another empty
  // one.
  return writes(a.role) && writes(b.role) && replaced && !a.target.empty() && a.target == b.target;
}

std::string use_text(const FileUse& u) {
  switch (u.role) {
    case FileRole::input: return "read as an input";
    case FileRole::output: return "written as an output";
    case FileRole::loaded_snapshot: return "loaded as a snapshot file";
    default: return "saved as a snapshot file";
  }
}

}  // namespace

void check_files_apart(const std::vector<FileUse>& uses) {
  for (size_t i = 0; i < uses.size(); ++i) {
    for (size_t j = i + 1; j < uses.size(); ++j) {
      const FileUse &a = uses[i], &b = uses[j];
      if (!writes(a.role) && !writes(b.role)) continue;
      // Only the roles count, so one block may load the file that another saves.
      bool checkpoint = (a.role == FileRole::loaded_snapshot && b.role == FileRole::saved_snapshot) ||
                        (b.role == FileRole::loaded_snapshot && a.role == FileRole::saved_snapshot);
      if (checkpoint || !one_file(a, b)) continue;
      std::string names = a.name == b.name ? a.name : a.name + " and " + b.name + " are one file, which";
      std::string uses = a.role == b.role ? use_text(a) + " twice" : "both " + use_text(a) + " and " + use_text(b);
      throw RunCheckError(names + " would be " + uses + "; name another file for one of them");
    }
  }
}

}  // namespace sim
