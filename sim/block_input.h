// An input read in big blocks: each read of a stream takes what the stream
// holds ready, up to a block, so that a long input costs few system calls
// and a pipe's bytes are used as soon as they arrive. A stream with a file
// descriptor is read through it (after the stream's own buffer is flushed,
// which for a seekable file puts the descriptor where the stream stood);
// one without (a stream over memory) through the stream. Bytes in memory
// are one block that is there from the start.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

namespace sim {

class BlockInput {
 public:
  // The most bytes one read takes.
  static constexpr size_t kBlockBytes = size_t{1} << 20;

  explicit BlockInput(std::FILE* in);
  explicit BlockInput(const std::vector<unsigned char>& bytes);

  // The bytes read and not yet taken.
  const unsigned char* data() const { return at_; }
  size_t size() const { return static_cast<size_t>(end_ - at_); }
  bool empty() const { return at_ == end_; }
  // Drops n <= size() bytes.
  void skip(size_t n) { at_ += n; }
  // Copies up to n bytes to `to` and drops them; how many.
  size_t take(unsigned char* to, size_t n);

  // Once every byte read is taken: reads the next block. False at the end
  // of the input, after a user interrupt while waiting, or when the read
  // failed (then failed() and errno). A read that a signal interrupts is
  // tried again unless the user asked to stop.
  bool fill();
  bool failed() const { return failed_; }
  // Whether it reads a stream, not bytes in memory.
  bool streamed() const { return in_ != nullptr; }

 private:
  long read_block();

  std::FILE* in_ = nullptr;
  int fd_ = -1;
  std::unique_ptr<unsigned char[]> block_;  // made at the first read
  const unsigned char* at_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool failed_ = false;
};

}  // namespace sim
