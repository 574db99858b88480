/*
 * Sends a command's bytes to a sim::OutputFile or to standard output. The constructor makes the
 * choice once: a null file_ means standard output, and the other methods branch on it. write()
 * must not follow close(), which gives up the stream.
 */
#include "cli/output_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace cli {

OutputFile::OutputFile(const std::string& path)
    : file_(path == "-" ? nullptr : std::make_unique<sim::OutputFile>(path)),
      stream_(file_ ? file_->stream() : stdout) {}

OutputFile::~OutputFile() {
  if (!file_ && stream_) std::fflush(stream_);
}

void OutputFile::write(const void* bytes, size_t n) {
  if (file_) return file_->write(bytes, n);
  if (std::fwrite(bytes, 1, n, stream_) != n) {
    std::string text = std::string("cannot write standard output: ") + std::strerror(errno);
    // A broken pipe gets its own type so that callers can tell a reader that left from a failed
    // write.
    if (errno == EPIPE) throw sim::OutputClosed(text);
    throw std::runtime_error(text);
  }
}

void OutputFile::close() {
  if (file_) return file_->commit();
  std::FILE* f = stream_;
  // Cleared before the flush, so the destructor does not flush again when this one throws.
  stream_ = nullptr;
  if (f && std::fflush(f) != 0) {
    std::string text = std::string("cannot write standard output: ") + std::strerror(errno);
    if (errno == EPIPE) throw sim::OutputClosed(text);
    throw std::runtime_error(text);
  }
}

}  // namespace cli
