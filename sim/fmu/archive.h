// A zip archive written through libzip: entries from files or from bytes,
// the whole archive written at the end, so a failed export leaves no
// half-written file behind.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fmu {

struct ArchiveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ArchiveEntry {
  std::string name;    // its path in the archive
  std::string source;  // the file it copies, or empty for `text`
  std::string text;
  bool executable = false;

  static ArchiveEntry from_file(std::string name, std::string source, bool executable = false) {
    return {std::move(name), std::move(source), {}, executable};
  }
  static ArchiveEntry from_text(std::string name, std::string text) {
    return {std::move(name), {}, std::move(text), false};
  }
};

// Writes the archive at `path` with the entries in their order, replacing
// any file there; throws ArchiveError naming the file and the entry when it
// cannot.
void write_archive(const std::string& path, const std::vector<ArchiveEntry>& entries);

}  // namespace fmu
