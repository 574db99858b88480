// A file the product writes, whole or not at all: its bytes go to a
// temporary file in the target's own folder, which replaces the target only
// when the run commits it; until then the target is the old file, and a
// failure leaves it so. A target that is not a regular file (a terminal,
// /dev/null, /dev/full, a pipe) is written in place, since it cannot be
// replaced.
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "sim/input_file.h"

namespace sim {

// A file that cannot be created or written: "cannot write FILE: reason".
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The reader of a pipe closed its end: the run ends quietly.
struct OutputClosed : OutputError {
  using OutputError::OutputError;
};

// What a product's output stream keeps before it writes: a pipe's capacity,
// so that a program reading the pipe runs alongside.
constexpr size_t kOutputBlockBytes = size_t{1} << 16;

// Gives standard output a buffer of that size, before its first write. The
// buffer outlives every run: the stream is flushed at the process's exit.
void buffer_standard_output();

class OutputFile {
 public:
  // Creates the temporary file now, so a target that cannot be written is
  // known before anything runs. Throws OutputError.
  explicit OutputFile(std::string path);
  // Removes the temporary file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() const { return file_; }
  const std::string& name() const { return name_; }
  // The file the target names (after symbolic links), and what it is now.
  const std::string& target() const { return target_; }
  FileIdentity identity() const { return identity_of(target_); }

  void write(const void* data, size_t bytes);
  // Every byte flushed and on disk, the file closed; throws OutputError.
  void close();
  // close(), then the temporary file takes the target's place.
  void commit();

  // Throws the error for a failed write of this file, from errno.
  [[noreturn]] void fail_write() const;

 private:
  void open_temporary(unsigned mode);
  void buffer();

  std::string name_, target_;
  std::string temporary_;  // empty when the target is written in place
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the stream's: writes go out a block at a time
};

}  // namespace sim
