/*
 * Keeps an anonymous file in memory and names it by a path under /proc/self/fd, which is valid
 * only while the descriptor stays open. Content arrives at construction or through that path, and
 * bytes() reads back whatever is there at the call.
 */
#include "sim/memory_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sim {

MemoryFile::MemoryFile() {
  fd_ = memfd_create("brimlow-memory-file", MFD_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error(std::string("cannot make a file in memory: ") + std::strerror(errno));
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

// Delegating completes the object first, so a throw from this body still runs the destructor and
// closes the descriptor.
MemoryFile::MemoryFile(const uint8_t* bytes, size_t size) : MemoryFile() {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("cannot fill a file in memory: ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
}

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<uint8_t> MemoryFile::bytes() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) throw std::runtime_error(std::string("cannot read a file in memory: ") + std::strerror(errno));
  std::vector<uint8_t> out(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < out.size()) {
    // pread takes an explicit offset, so the position the filling constructor left at the end does
    // not matter.
    ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("cannot read a file in memory: ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  return out;
}

}  // namespace sim
