// A second thread that reads a regular file's next block while the run
// steps through the current one, so that the copy of each block from the
// system's file cache is not made on the stepping thread. Regular files
// only: their reads end at once, so waiting for one is short and a run
// that ends waits for nothing long. A pipe's read blocks until its writer
// writes, and is read on the stepping thread, where Ctrl-C reaches it.
//
// One read is asked at a time and its result waited for before the next is
// asked. The thread reads its own duplicate of the descriptor at the offset
// it is given (pread), so it never moves the descriptor's position and is
// safe however its owner closes the stream. It takes no signals
// (sim/background_thread.h).
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace sim {

// The name the thread carries.
extern const char* const kReadAheadThreadName;

class ReadAhead {
 public:
  // Starts the thread over a duplicate of `fd`; throws std::system_error
  // when either cannot be made.
  explicit ReadAhead(int fd);
  // Waits for the read under way, if any, and joins the thread.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Asks for up to `bytes` bytes at `offset` into `block`, which is the
  // thread's until result() returns.
  void ask(unsigned char* block, size_t bytes, off_t offset);
  // Waits for the read asked: the bytes read, 0 at the end of the file, or
  // -1 with the read's errno in `error`.
  long result(int& error);

 private:
  void serve();

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_: the read asked, and its result.
  unsigned char* block_ = nullptr;
  size_t bytes_ = 0;
  off_t offset_ = 0;
  bool asked_ = false;
  bool done_ = false;
  long got_ = 0;
  int error_ = 0;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the fields above are set
};

}  // namespace sim
