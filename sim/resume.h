// What a run keeps so that another run can carry on exactly where it ended:
// a copy of a block's state from before a step, and the input bytes that
// were read but that no step used.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sim/engine.h"

namespace sim {

// A block's work vectors and output buffers: everything its next step and
// its snapshot depend on.
class BlockBytes {
 public:
  // Sized once for the block as started, and taken now.
  explicit BlockBytes(Block& block);
  // Copies them again, without allocating.
  void take();
  // The block as it was when they were last taken.
  void put_back() const;

 private:
  struct Span {
    unsigned char* at;
    size_t bytes;
  };
  std::vector<Span> spans_;  // each work vector and output buffer, where it lies
  std::vector<unsigned char> bytes_;
};

// What waits in a pipe or socket now (the stream's buffer first), read
// without waiting, at most `limit` bytes; nothing for any other input,
// which a later run reads again from where this one stopped.
std::vector<unsigned char> read_waiting_input(std::FILE* in, size_t limit);

// Where a step's record lay in its input, for messages: bytes `begin` up
// to `end` (from 0, the end excluded) of what the run read, of which the
// first `kept` came from a loaded snapshot file.
std::string input_range_text(const std::string& input, size_t begin, size_t end, size_t kept);

}  // namespace sim
