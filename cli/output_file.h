// A file a command writes its results to; "-" is standard output. A file
// is written whole or not at all (sim/output_file.h): it takes its
// target's place at close(), and a file never closed leaves the target as
// it was. A write or the close that fails throws std::runtime_error naming
// the file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "sim/output_file.h"

namespace cli {

class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(const void* bytes, size_t n);
  void write(std::string_view text) { write(text.data(), text.size()); }
  // Flushes standard output, or puts the file in its target's place.
  void close();

 private:
  std::unique_ptr<sim::OutputFile> file_;  // null for standard output
  std::FILE* stream_;
};

}  // namespace cli
