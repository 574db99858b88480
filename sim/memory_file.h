// A file that lives in memory only, with a path that file libraries can
// open: MAT-file bytes go through libmatio with nothing written to disk and
// nothing left behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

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
  // Every byte the file holds now.
  std::vector<uint8_t> bytes() const;

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace sim
