/*
 * Runs a thread that serves one read request at a time. ask() stores the request and wakes
 * serve(), which reads without the lock and posts the count and errno for result() to collect.
 * Both directions share one mutex and one condition variable, so each waiter tests its own flag.
 */
#include "sim/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "sim/background_thread.h"

namespace sim {

const char* const kReadAheadThreadName = "brimlow read";

namespace {

int duplicate(int fd) {
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) throw std::system_error(errno, std::generic_category(), "duplicate of the input's descriptor");
  return copy;
}

}  // namespace

ReadAhead::ReadAhead(int fd) : fd_(duplicate(fd)) {
  try {
    thread_ = background_thread(kReadAheadThreadName, [this] { serve(); });
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // Joined before the close, or the thread could read from a closed or reused descriptor.
  thread_.join();
  ::close(fd_);
}

void ReadAhead::ask(unsigned char* block, size_t bytes, off_t offset) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    block_ = block, bytes_ = bytes, offset_ = offset;
    asked_ = true;
  }
  changed_.notify_all();
}

long ReadAhead::result(int& error) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return done_; });
  // Reset so that the next call waits for its own read; with no read asked, the wait would not
  // end.
  done_ = false;
  error = error_;
  return got_;
}

// Each read asked, until the owner stops the thread; one asked and not yet
// begun when it stops is not read.
void ReadAhead::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return asked_ || stop_; });
    if (stop_) return;
    asked_ = false;
    unsigned char* block = block_;
    size_t bytes = bytes_;
    off_t offset = offset_;
    // Unlocked during the read, so the owner can set stop_ meanwhile.
    lock.unlock();
    ssize_t n;
    do n = ::pread(fd_, block, bytes, offset);
    while (n < 0 && errno == EINTR);
    // errno is kept before locking can change it.
    int error = n < 0 ? errno : 0;
    lock.lock();
    got_ = static_cast<long>(n), error_ = error;
    done_ = true;
    changed_.notify_all();
  }
}

}  // namespace sim
