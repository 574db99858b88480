// Chart 6's reads and moves within `buffer` and `frame`, each through the
// checks the script makes on its positions. Every helper takes a position
// of either kind: a double, as the script holds it, or an int32_t that the
// quiet road uses while its counters are whole numbers (for those the
// checks compare the same and the integer check has nothing to report).
#pragma once

#include <cstdint>
#include <cstring>

#include "charts/common/chart_step.h"
#include "charts/link/c6_definition.h"

namespace chart::c6 {

// buffer(i).
template <class Number>
[[gnu::always_inline]] inline uint8_t byte_at(const Step& s, const uint8_t* buffer, Number i) {
  return buffer[index(s, "buffer", i, 1, kBufferLength, 1, 0) - 1];
}

// buffer(countBuffer + m) = dataIn(m) for m = 1 to 83, each position through
// the integer and bounds checks.
[[gnu::noinline]] inline void append_each(const Step& s, uint8_t* buffer, double countBuffer, const uint8_t* dataIn) {
  for (int m = 1; m <= kChunkLength; ++m) {
    double p = integer(s, "countBuffer+1:countBuffer+nBytes", countBuffer + m);
    buffer[index(s, "buffer", p, 1, kBufferLength, 1, 0) - 1] = dataIn[m - 1];
  }
}
// A whole countBuffer from 0 to 117 passes every check of the append, so
// the chunk then moves at once.
[[gnu::always_inline]] inline void append(const Step& s, uint8_t* buffer, double countBuffer, const uint8_t* dataIn) {
  if (countBuffer >= 0 && countBuffer <= kBufferLength - kChunkLength && countBuffer == host::truncate_toward_zero(countBuffer)) {
    std::memcpy(buffer + host::truncate_to_int32(countBuffer), dataIn, kChunkLength);
    return;
  }
  append_each(s, buffer, countBuffer, dataIn);
}
[[gnu::always_inline]] inline void append(const Step& s, uint8_t* buffer, int32_t countBuffer, const uint8_t* dataIn) {
  if (countBuffer >= 0 && countBuffer <= kBufferLength - kChunkLength) {
    std::memcpy(buffer + countBuffer, dataIn, kChunkLength);
    return;
  }
  append_each(s, buffer, countBuffer, dataIn);
}

// frame(k) = buffer(i + k) for k = 1 to 80, each position through the
// bounds check.
[[gnu::noinline]] inline void take_frame_each(const Step& s, uint8_t* frame, const uint8_t* buffer, double i) {
  for (int k = 1; k <= kPayloadLength; ++k) frame[k - 1] = byte_at(s, buffer, i + k);
}
// A whole i from 0 to 120 passes the check every time: the payload moves at once.
[[gnu::always_inline]] inline void take_frame(const Step& s, uint8_t* frame, const uint8_t* buffer, double i) {
  if (i >= 0 && i <= kBufferLength - kPayloadLength && i == host::truncate_toward_zero(i)) {
    std::memcpy(frame, buffer + host::truncate_to_int32(i), kPayloadLength);
    return;
  }
  take_frame_each(s, frame, buffer, i);
}
[[gnu::always_inline]] inline void take_frame(const Step& s, uint8_t* frame, const uint8_t* buffer, int32_t i) {
  if (i >= 0 && i <= kBufferLength - kPayloadLength) {
    std::memcpy(frame, buffer + i, kPayloadLength);
    return;
  }
  take_frame_each(s, frame, buffer, i);
}

// Positions first .. first + length - 1 of an array; length 0 when empty.
struct Range {
  int32_t first = 1;
  int32_t length = 0;
};

// The source buffer(a ... b). An end named by `end_text` passes the integer
// check before its bounds check.
template <class Number>
[[gnu::always_inline]] inline Range buffer_source(const Step& s, Number a, Number b, const char* end_text) {
  if (a > b) return {};
  int32_t first = index(s, "buffer", a, 1, kBufferLength, 0, 0);
  if (end_text) b = integer(s, end_text, b);
  int32_t last = index(s, "buffer", b, 1, kBufferLength, 0, 0);
  return {first, last - first + 1};
}

// The destination buffer(1 ... countBuffer).
template <class Number>
[[gnu::always_inline]] inline Range buffer_head(const Step& s, Number countBuffer) {
  if (countBuffer < 1) return {};
  return {1, index(s, "buffer", integer(s, "countBuffer", countBuffer), 1, kBufferLength, 0, 0)};
}

// The destinations frame(count + 1 ... 80) and frame(1 ... count): the
// named end is truncated and checked, never taken as empty.
template <class Number>
[[gnu::always_inline]] inline Range frame_tail(const Step& s, Number count) {
  int32_t first = index(s, "frame", count + 1, 1, kPayloadLength, 0, 0);
  return {first, kPayloadLength - first + 1};
}
template <class Number>
[[gnu::always_inline]] inline Range frame_head(const Step& s, Number count) {
  return {1, index(s, "frame", count, 1, kPayloadLength, 0, 0)};
}

// to(range) = buffer(from), whose bytes lie at `from_bytes`: the lengths
// must agree, destination first; the move reads every source byte before
// it writes, as a copy through a separate array would.
[[gnu::always_inline]] inline void move_range(uint8_t* to, Range to_range, const uint8_t* from_bytes, Range from) {
  size_equal(to_range.length, from.length);
  std::memmove(to + to_range.first - 1, from_bytes, static_cast<size_t>(to_range.length));
}

}  // namespace chart::c6
