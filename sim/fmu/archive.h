// A zip archive written through libzip: entries from files or from bytes,
// the whole archive written at close, so a failed export leaves no
// half-written file behind.
#pragma once

#include <stdexcept>
#include <string>

struct zip;

namespace fmu {

struct ArchiveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Archive {
 public:
  // Starts a new archive at `path`, replacing any file there at close.
  explicit Archive(const std::string& path);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  void add_file(const std::string& name, const std::string& source, bool executable = false);
  void add_text(const std::string& name, const std::string& text);
  // Writes the archive; throws ArchiveError naming the file when it cannot.
  void close();

 private:
  void added(long long index, const std::string& name, bool executable);
  std::string path_;
  zip* zip_ = nullptr;
};

}  // namespace fmu
