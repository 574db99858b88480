// Chart 6 of Brimlow, the stream frame assembler: finds frames (the header
// 171 171 170, then an 80-byte payload) in a link stream that arrives 83
// bytes per step, carries unconsumed bytes over in `buffer`, and outputs
// the newest completed payload, repeating the last one otherwise.
//
// The persistent variables are the block's work vectors themselves: every
// statement reads and writes them there, so what a stop leaves behind is
// exactly what the statements before it wrote. Every access to `buffer` and
// `frame` goes through a bounds check that refuses even with the
// run-time's checks off, or lies in a range whose ends are checked or
// known to be in bounds.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/common/chart_bodies.h"
#include "charts/common/symbol_converters.h"

namespace chart {

namespace {

constexpr int kBufferLength = 200;
constexpr int kFrameLength = 80;
constexpr int kChunkLength = 83;

// Work vectors of the six persistent variables; each flag follows its value.
enum : int { kFrame = 4, kLastFrame = 6, kCount = 8, kCountHeader = 10, kCountBuffer = 12, kBuffer = 14 };

template <class T>
Persistent<T> persistent(const Step& s, int value_index) {
  return {s.work<T>(value_index), s.work<bool>(value_index + 1)};
}

// First use: an empty variable gets its initial value, all zeros.
template <class T>
void first_use(const Step& s, int test_line, int assign_line, int point, Persistent<T> v, int width) {
  line(s, test_line);
  if (decision(s, point, !*v.not_empty)) {
    line(s, assign_line);
    std::fill_n(v.value, width, T{0});
    *v.not_empty = true;
  }
}

// A test of two conditions, the second evaluated only when the first holds:
// decision `point`, conditions 2 * compound and 2 * compound + 1, and the
// compound decision `compound`.
template <class Second>
bool both(const Step& s, int point, int compound, bool first, Second second) {
  bool outcome = condition(s, 2 * compound, first) && condition(s, 2 * compound + 1, second());
  cover(s, SF_COV_MCDC, compound, outcome);
  return decision(s, point, outcome);
}

// buffer(i).
uint8_t byte_at(const Step& s, const uint8_t* buffer, double i) {
  return buffer[index(s, "buffer", i, 1, kBufferLength, 1, 0) - 1];
}

// buffer(countBuffer + m) = dataIn(m) for m = 1 to 83, each position through
// the integer and bounds checks. A whole countBuffer from 0 to 117 passes
// them all, so the chunk then moves at once.
void append(const Step& s, uint8_t* buffer, double countBuffer, const uint8_t* dataIn) {
  if (countBuffer >= 0 && countBuffer <= kBufferLength - kChunkLength && countBuffer == host::truncate_toward_zero(countBuffer)) {
    std::memcpy(buffer + host::truncate_to_int32(countBuffer), dataIn, kChunkLength);
    return;
  }
  for (int m = 1; m <= kChunkLength; ++m) {
    double p = integer(s, "countBuffer+1:countBuffer+nBytes", countBuffer + m);
    buffer[index(s, "buffer", p, 1, kBufferLength, 1, 0) - 1] = dataIn[m - 1];
  }
}

// frame(k) = buffer(i + k) for k = 1 to 80, each position through the
// bounds check; a whole i up to 120 passes it every time.
void take_frame(const Step& s, uint8_t* frame, const uint8_t* buffer, double i) {
  if (i >= 0 && i <= kBufferLength - kFrameLength && i == host::truncate_toward_zero(i)) {
    std::memcpy(frame, buffer + host::truncate_to_int32(i), kFrameLength);
    return;
  }
  for (int k = 1; k <= kFrameLength; ++k) frame[k - 1] = byte_at(s, buffer, i + k);
}

// Positions first .. first + length - 1 of an array; length 0 when empty.
struct Range {
  int32_t first = 1;
  int32_t length = 0;
};

// The source buffer(a ... b). An end named by `end_text` passes the integer
// check before its bounds check.
Range buffer_source(const Step& s, double a, double b, const char* end_text) {
  if (a > b) return {};
  int32_t first = index(s, "buffer", a, 1, kBufferLength, 0, 0);
  if (end_text) b = integer(s, end_text, b);
  int32_t last = index(s, "buffer", b, 1, kBufferLength, 0, 0);
  return {first, last - first + 1};
}

// The destination buffer(1 ... countBuffer).
Range buffer_head(const Step& s, double countBuffer) {
  if (countBuffer < 1) return {};
  return {1, index(s, "buffer", integer(s, "countBuffer", countBuffer), 1, kBufferLength, 0, 0)};
}

// The destinations frame(count + 1 ... 80) and frame(1 ... count): the
// named end is truncated and checked, never taken as empty.
Range frame_tail(const Step& s, double count) {
  int32_t first = index(s, "frame", count + 1, 1, kFrameLength, 0, 0);
  return {first, kFrameLength - first + 1};
}
Range frame_head(const Step& s, double count) {
  return {1, index(s, "frame", count, 1, kFrameLength, 0, 0)};
}

// to(range) = buffer(from): the lengths must agree, destination first; the
// move reads every source byte before it writes, as a copy through a
// separate array would.
void move_range(uint8_t* to, Range to_range, const uint8_t* buffer, Range from) {
  size_equal(to_range.length, from.length);
  std::memmove(to + to_range.first - 1, buffer + from.first - 1, static_cast<size_t>(to_range.length));
}

}  // namespace

void c6_Brimlow_body(const Step& s) {
  entry(s, kEntryBody);
  uint8_t dataIn[kChunkLength];
  std::memcpy(dataIn, s.input<uint8_t>(0), sizeof dataIn);
  Persistent<uint8_t> frame_p = persistent<uint8_t>(s, kFrame), lastFrame_p = persistent<uint8_t>(s, kLastFrame),
                      buffer_p = persistent<uint8_t>(s, kBuffer);
  Persistent<double> count_p = persistent<double>(s, kCount), countHeader_p = persistent<double>(s, kCountHeader),
                     countBuffer_p = persistent<double>(s, kCountBuffer);
  uint8_t* frame = frame_p.value;
  uint8_t* lastFrame = lastFrame_p.value;
  uint8_t* buffer = buffer_p.value;
  double& count = *count_p.value;
  double& countHeader = *countHeader_p.value;
  double& countBuffer = *countBuffer_p.value;
  double sizePayload = 80, nBytes = 83, bytesToRead = 0, bytesLeft = 0, nargin = 1, nargout = 1;
  uint8_t frameOut[kFrameLength] = {};

  SymbolScope scope(14);
  scope.add("sizePayload", &sizePayload, 0, get_value<double, 1, 1>);
  scope.add("nBytes", &nBytes, 1, get_value<double, 1, 1>);
  scope.add("bytesToRead", &bytesToRead, 2, get_value<double, 1, 1>, set_value<double, 1, 1>);
  scope.add("bytesLeft", &bytesLeft, 3, get_value<double, 1, 1>, set_value<double, 1, 1>);
  scope.add("nargin", &nargin, 4, get_value<double, 1, 1>, set_value<double, 1, 1>);
  scope.add("nargout", &nargout, 5, get_value<double, 1, 1>, set_value<double, 1, 1>);
  scope.add("dataIn", dataIn, 6, get_value<uint8_t, 83, 1>);
  scope.add("frameOut", frameOut, 7, get_value<uint8_t, 80, 1>, set_value<uint8_t, 80, 1>);
  scope.add("frame", &frame_p, 8, get_persistent<uint8_t, 80, 1>, set_persistent<uint8_t, 80, 1>);
  scope.add("lastFrame", &lastFrame_p, 9, get_persistent<uint8_t, 80, 1>, set_persistent<uint8_t, 80, 1>);
  scope.add("count", &count_p, 10, get_persistent<double, 1, 1>, set_persistent<double, 1, 1>);
  scope.add("countHeader", &countHeader_p, 11, get_persistent<double, 1, 1>, set_persistent<double, 1, 1>);
  scope.add("countBuffer", &countBuffer_p, 12, get_persistent<double, 1, 1>, set_persistent<double, 1, 1>);
  scope.add("buffer", &buffer_p, 13, get_persistent<uint8_t, 200, 1>, set_persistent<uint8_t, 200, 1>);
  cover(s, SF_COV_SCRIPT, 0, 0);
  for (int declaration = 8; declaration <= 13; ++declaration) line(s, declaration);
  line(s, 16);
  line(s, 19);

  first_use(s, 24, 25, 0, buffer_p, kBufferLength);
  first_use(s, 28, 29, 1, countBuffer_p, 1);
  first_use(s, 33, 34, 2, frame_p, kFrameLength);
  first_use(s, 37, 38, 3, lastFrame_p, kFrameLength);
  first_use(s, 42, 43, 4, count_p, 1);
  first_use(s, 46, 47, 5, countHeader_p, 1);

  line(s, 52);
  append(s, buffer, countBuffer, dataIn);
  line(s, 54);
  bytesToRead = countBuffer + nBytes;

  line(s, 59);
  int32_t n = host::truncate_to_int32(bytesToRead);
  loop_range(1, 1, bytesToRead, n);
  int32_t position = 0;
  for (; position < n; ++position) {
    double i = position + 1.0;
    cover(s, SF_COV_FOR, 0, 1);
    line(s, 60);
    if (both(s, 6, 0, countHeader == 3, [&] { return count < sizePayload; })) {
      line(s, 61);
      bytesLeft = sizePayload - count;
      line(s, 62);
      Range from = buffer_source(s, i, i + bytesLeft - 1, nullptr);
      move_range(frame, frame_tail(s, count), buffer, from);
      line(s, 63);
      count = sizePayload;
      line(s, 64);
      countBuffer = bytesToRead - bytesLeft;
      line(s, 65);
      from = buffer_source(s, i + bytesLeft, bytesToRead, "bytesToRead");
      move_range(buffer, buffer_head(s, countBuffer), buffer, from);
      line(s, 66);
      break;
    }
    line(s, 70);
    if (both(s, 7, 1, countHeader == 2, [&] { return byte_at(s, buffer, i) == 170; })) {
      line(s, 72);
      countHeader = 3;
      line(s, 74);
      if (decision(s, 8, bytesToRead - i > sizePayload)) {
        line(s, 75);
        count = sizePayload;
        line(s, 76);
        take_frame(s, frame, buffer, i);
        line(s, 77);
        countBuffer = bytesToRead - i - sizePayload;
        line(s, 78);
        Range from = buffer_source(s, i + sizePayload + 1, bytesToRead, "bytesToRead");
        move_range(buffer, buffer_head(s, countBuffer), buffer, from);
      } else {
        line(s, 81);
        count = bytesToRead - i;
        line(s, 82);
        if (decision(s, 9, count > 0)) {
          line(s, 83);
          Range from = buffer_source(s, i + 1, bytesToRead, "bytesToRead");
          move_range(frame, frame_head(s, count), buffer, from);
        }
        line(s, 85);
        countBuffer = 0;
      }
      line(s, 89);
      break;
    }
    line(s, 92);
    if (both(s, 10, 2, countHeader == 1, [&] { return byte_at(s, buffer, i) == 171; })) {
      line(s, 93);
      countHeader = 2;
    }
    line(s, 96);
    if (both(s, 11, 3, countHeader == 0, [&] { return byte_at(s, buffer, i) == 171; })) {
      line(s, 97);
      countHeader = 1;
    }
    poll(s);
  }
  if (position >= n) cover(s, SF_COV_FOR, 0, 0);

  line(s, 103);
  if (decision(s, 12, count == sizePayload)) {
    line(s, 104);
    std::memcpy(frameOut, frame, kFrameLength);
    line(s, 105);
    std::memcpy(lastFrame, frame, kFrameLength);
    line(s, 106);
    std::memset(frame, 0, kFrameLength);
    line(s, 107);
    count = 0;
    line(s, 108);
    countHeader = 0;
  } else {
    line(s, 111);
    std::memcpy(frameOut, lastFrame, kFrameLength);
  }
  line(s, -111);
  scope.close();
  std::memcpy(s.output<uint8_t>(1), frameOut, sizeof frameOut);
  entry(s, kExitBody);
}

}  // namespace chart
