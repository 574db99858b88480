// A capture of the link as a receiver records it: telemetry frames behind
// noise, a frame sent twice in a row, a corrupted header, a header split
// over two chunks, a frame aligned to a chunk, frames back to back, and a
// few bytes at the end that do not fill a chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

constexpr int kChunkBytes = 83;                         // the link's bytes in one step
constexpr uint8_t kHeaderMark = 171, kHeaderEnd = 170;  // a frame's header: 171 171 170
using Bytes = std::vector<uint8_t>;                     // link bytes: a chunk, a frame, a stream

struct SentFrame {
  int64_t offset;  // of its header in the capture
  int telemetry;   // the k of telemetry(k) it carries
};

struct LinkCapture {
  std::string bytes;
  std::vector<SentFrame> frames;  // the frames with a good header, in order
  size_t trailing;                // bytes after the last whole chunk
};

LinkCapture link_capture();

// The step (1 for the first) whose chunk holds the stream byte at `offset`.
inline long step_holding(int64_t offset) { return static_cast<long>(offset / kChunkBytes) + 1; }

}  // namespace testing_support
