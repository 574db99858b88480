#include "sim/block_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "sim/interrupt_request.h"
#include "sim/interrupts.h"
#include "sim/processor_cores.h"
#include "sim/read_ahead.h"

namespace sim {

BlockInput::BlockInput(std::FILE* in, ReadAheadUse use) : in_(in), fd_(fileno(in)), use_(use) {
  if (fd_ >= 0) std::fflush(in_);
}

BlockInput::BlockInput(std::span<const unsigned char> bytes)
    : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

BlockInput::~BlockInput() = default;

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
  if (ahead_) return fill_read_ahead();
  if (!block_) block_ = std::make_unique_for_overwrite<unsigned char[]>(kBlockBytes);
  failed_ = false;
  for (;;) {
    long n = read_block();
    if (n > 0) {
      at_ = block_.get();
      end_ = at_ + n;
      if (std::exchange(first_read_, false) && static_cast<size_t>(n) == kBlockBytes) start_reading_ahead();
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR && !interrupt_requested()) continue;
    failed_ = true;
    return false;
  }
}

// After a first whole block, a regular file with more after it is read
// ahead from where the descriptor stands; where the thread cannot be
// started, the file is read as before.
void BlockInput::start_reading_ahead() {
  if (use_ == ReadAheadUse::never || fd_ < 0) return;
  struct stat st;
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
  off_t at = ::lseek(fd_, 0, SEEK_CUR);
  if (at < 0 || st.st_size <= at) return;
  // A thread that shares the stepping thread's one core only takes turns with it.
  if (use_ == ReadAheadUse::with_cores && usable_cores() < 2) return;
  try {
    ahead_ = std::make_unique<ReadAhead>(fd_);
  } catch (const std::system_error&) {
    return;
  }
  next_ = std::make_unique_for_overwrite<unsigned char[]>(kBlockBytes);
  position_ = at;
  ahead_->ask(next_.get(), kBlockBytes, position_);
}

// The block read ahead becomes the block, and the one given up is read
// into next. At the end or a failed read the thread stops, and any later
// fill() reads from the descriptor, which stands where the reads before
// left it.
bool BlockInput::fill_read_ahead() {
  failed_ = false;
  int error = 0;
  long n = ahead_->result(error);
  if (n > 0) {
    position_ += n;
    ::lseek(fd_, position_, SEEK_SET);
    std::swap(block_, next_);
    at_ = block_.get();
    end_ = at_ + n;
    ahead_->ask(next_.get(), kBlockBytes, position_);
    return true;
  }
  ahead_.reset();
  if (n == 0) return false;
  failed_ = true;
  errno = error;
  return false;
}

}  // namespace sim
