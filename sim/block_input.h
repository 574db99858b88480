// An input read in big blocks: each read of a stream takes what the stream
// holds ready, up to a block, so that a long input costs few system calls
// and a pipe's bytes are used as soon as they arrive. A stream with a file
// descriptor is read through it (after the stream's own buffer is flushed,
// which for a seekable file puts the descriptor where the stream stood);
// one without (a stream over memory) through the stream. Bytes in memory
// are one block that is there from the start.
//
// A regular file longer than a block is read a block ahead on a second
// thread (sim/read_ahead.h) when another core can run it: the run steps
// through one block while the next is read into a second buffer. The
// blocks, their bytes, the end, a failed read and its errno, and the
// descriptor's position after each fill() are those of reading in turn.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <span>

namespace sim {

class ReadAhead;

class BlockInput {
 public:
  // The most bytes one read takes.
  static constexpr size_t kBlockBytes = size_t{1} << 20;

  // When a regular file is read ahead: when the process may run on more
  // than one core; always or never (for tests of either way).
  enum class ReadAheadUse { with_cores, always, never };

  explicit BlockInput(std::FILE* in, ReadAheadUse use = ReadAheadUse::with_cores);
  explicit BlockInput(std::span<const unsigned char> bytes);
  ~BlockInput();

  // The bytes read and not yet taken.
  const unsigned char* data() const { return at_; }
  size_t size() const { return static_cast<size_t>(end_ - at_); }
  bool empty() const { return at_ == end_; }
  // Drops n <= size() bytes.
  void skip(size_t n) { at_ += n; }
  // Copies up to n bytes to `to` and drops them; how many.
  size_t take(unsigned char* to, size_t n);

  // Once every byte read is taken: reads the next block. The bytes of the
  // block before are no longer there. False at the end of the input, after
  // a user interrupt while waiting, or when the read failed (then failed()
  // and errno). A read that a signal interrupts is tried again unless the
  // user asked to stop.
  bool fill();
  bool failed() const { return failed_; }
  // Whether it reads a stream, not bytes in memory.
  bool streamed() const { return in_ != nullptr; }
  // Whether a second thread reads the next block.
  bool reading_ahead() const { return ahead_ != nullptr; }

 private:
  long read_block();
  void start_reading_ahead();
  bool fill_read_ahead();

  std::FILE* in_ = nullptr;
  int fd_ = -1;
  ReadAheadUse use_ = ReadAheadUse::never;
  bool first_read_ = true;
  std::unique_ptr<unsigned char[]> block_;  // made at the first read
  std::unique_ptr<unsigned char[]> next_;   // the block read ahead into, made with the thread
  off_t position_ = 0;                      // of the descriptor, while reading ahead: the end of block_
  std::unique_ptr<ReadAhead> ahead_;        // after the blocks: it goes first
  const unsigned char* at_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool failed_ = false;
};

}  // namespace sim
