#include "cli/output_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace cli {

namespace {
constexpr size_t kOutputBuffer = 1 << 16;
}  // namespace

OutputFile::OutputFile(const std::string& path)
    : file_(path == "-" ? stdout : std::fopen(path.c_str(), "wb")), name_(path == "-" ? "standard output" : path) {
  if (!file_) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  if (file_ == stdout) return;  // its buffer must outlive every later print
  buffer_.resize(kOutputBuffer);
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

OutputFile::~OutputFile() {
  if (!file_) return;
  std::fflush(file_);
  if (file_ != stdout) std::fclose(file_);
}

void OutputFile::fail() const { throw std::runtime_error("cannot write " + name_ + ": " + std::strerror(errno)); }

void OutputFile::write(const void* bytes, size_t n) {
  if (std::fwrite(bytes, 1, n, file_) != n) fail();
}

void OutputFile::close() {
  std::FILE* f = file_;
  file_ = nullptr;
  bool ok = std::fflush(f) == 0;
  if (f != stdout) ok = std::fclose(f) == 0 && ok;
  if (!ok) fail();
}

}  // namespace cli
