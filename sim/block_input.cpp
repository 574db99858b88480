#include "sim/block_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sim/interrupt_request.h"
#include "sim/interrupts.h"

namespace sim {

BlockInput::BlockInput(std::FILE* in) : in_(in), fd_(fileno(in)) {
  if (fd_ >= 0) std::fflush(in_);
}

BlockInput::BlockInput(const std::vector<unsigned char>& bytes)
    : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

size_t BlockInput::take(unsigned char* to, size_t n) {
  n = std::min(n, size());
  if (n) std::memcpy(to, at_, n);
  at_ += n;
  return n;
}

// Bytes read, 0 at the end, -1 when the read failed.
long BlockInput::read_block() {
  if (fd_ >= 0) return static_cast<long>(::read(fd_, block_.get(), kBlockBytes));
  size_t n = std::fread(block_.get(), 1, kBlockBytes, in_);
  if (n > 0 || !std::ferror(in_)) return static_cast<long>(n);
  std::clearerr(in_);
  return -1;
}

bool BlockInput::fill() {
  if (!in_) return false;
  if (!block_) block_ = std::make_unique_for_overwrite<unsigned char[]>(kBlockBytes);
  failed_ = false;
  for (;;) {
    long n = read_block();
    if (n > 0) {
      at_ = block_.get();
      end_ = at_ + n;
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR && !interrupt_requested()) continue;
    failed_ = true;
    return false;
  }
}

}  // namespace sim
