// A file that lives in memory only, with a path that file libraries can
// open: the unit's state goes through MAT-file code as bytes, with nothing
// written to disk and nothing left behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fmu {

class MemoryFile {
 public:
  // An empty file; throws std::runtime_error when the system gives none.
  MemoryFile();
  // A file holding `size` bytes.
  MemoryFile(const uint8_t* bytes, size_t size);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  const std::string& path() const { return path_; }
  std::vector<uint8_t> bytes() const;

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace fmu
