// A file a command writes its results to; "-" is standard output. A write
// or the final flush that fails throws std::runtime_error naming the file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(const void* bytes, size_t n);
  void write(std::string_view text) { write(text.data(), text.size()); }
  // Flushes, and closes a file other than standard output.
  void close();

 private:
  [[noreturn]] void fail() const;
  std::FILE* file_;
  std::string name_;
  std::vector<char> buffer_;
};

}  // namespace cli
