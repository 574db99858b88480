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
#include "charts/common/persistent_binding.h"
#include "charts/common/symbol_converters.h"
#include "charts/link/c6_definition.h"

namespace chart {

namespace {

using namespace c6;

// First use: an empty variable gets its initial value, all zeros.
template <class S, class T>
[[gnu::always_inline]] inline void first_use(const S& s, int test_line, int assign_line, int point, Persistent<T> v, int width) {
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
template <class S, class Second>
[[gnu::always_inline]] inline bool both(const S& s, int point, int compound, bool first, Second second) {
  bool outcome = condition(s, 2 * compound, first) && condition(s, 2 * compound + 1, second());
  cover(s, SF_COV_MCDC, compound, outcome);
  return decision(s, point, outcome);
}

// buffer(i).
[[gnu::always_inline]] inline uint8_t byte_at(const Step& s, const uint8_t* buffer, double i) {
  return buffer[index(s, "buffer", i, 1, kBufferLength, 1, 0) - 1];
}

// buffer(countBuffer + m) = dataIn(m) for m = 1 to 83, each position through
// the integer and bounds checks.
[[gnu::noinline]] void append_each(const Step& s, uint8_t* buffer, double countBuffer, const uint8_t* dataIn) {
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

// frame(k) = buffer(i + k) for k = 1 to 80, each position through the
// bounds check.
[[gnu::noinline]] void take_frame_each(const Step& s, uint8_t* frame, const uint8_t* buffer, double i) {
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

// Positions first .. first + length - 1 of an array; length 0 when empty.
struct Range {
  int32_t first = 1;
  int32_t length = 0;
};

// The source buffer(a ... b). An end named by `end_text` passes the integer
// check before its bounds check.
[[gnu::always_inline]] inline Range buffer_source(const Step& s, double a, double b, const char* end_text) {
  if (a > b) return {};
  int32_t first = index(s, "buffer", a, 1, kBufferLength, 0, 0);
  if (end_text) b = integer(s, end_text, b);
  int32_t last = index(s, "buffer", b, 1, kBufferLength, 0, 0);
  return {first, last - first + 1};
}

// The destination buffer(1 ... countBuffer).
[[gnu::always_inline]] inline Range buffer_head(const Step& s, double countBuffer) {
  if (countBuffer < 1) return {};
  return {1, index(s, "buffer", integer(s, "countBuffer", countBuffer), 1, kBufferLength, 0, 0)};
}

// The destinations frame(count + 1 ... 80) and frame(1 ... count): the
// named end is truncated and checked, never taken as empty.
[[gnu::always_inline]] inline Range frame_tail(const Step& s, double count) {
  int32_t first = index(s, "frame", count + 1, 1, kPayloadLength, 0, 0);
  return {first, kPayloadLength - first + 1};
}
[[gnu::always_inline]] inline Range frame_head(const Step& s, double count) {
  return {1, index(s, "frame", count, 1, kPayloadLength, 0, 0)};
}

// to(range) = buffer(from): the lengths must agree, destination first; the
// move reads every source byte before it writes, as a copy through a
// separate array would.
[[gnu::always_inline]] inline void move_range(uint8_t* to, Range to_range, const uint8_t* buffer, Range from) {
  size_equal(to_range.length, from.length);
  std::memmove(to + to_range.first - 1, buffer + from.first - 1, static_cast<size_t>(to_range.length));
}


// The script's variables during one step: the six persistent ones bound to
// their work vectors, the chunk and the frame put out where the step keeps
// them, the others local.
struct Variables {
  Variables(const Step& s, const uint8_t* chunk, uint8_t* out)
      : frame_p(persistent<kDefinition, kFrame>(s)),
        lastFrame_p(persistent<kDefinition, kLastFrame>(s)),
        buffer_p(persistent<kDefinition, kBuffer>(s)),
        count_p(persistent<kDefinition, kCount>(s)),
        countHeader_p(persistent<kDefinition, kCountHeader>(s)),
        countBuffer_p(persistent<kDefinition, kCountBuffer>(s)),
        dataIn(chunk),
        frameOut(out) {}
  Variables(const Variables&) = delete;
  Variables& operator=(const Variables&) = delete;

  Persistent<uint8_t> frame_p, lastFrame_p, buffer_p;
  Persistent<double> count_p, countHeader_p, countBuffer_p;
  uint8_t* frame = frame_p.value;
  uint8_t* lastFrame = lastFrame_p.value;
  uint8_t* buffer = buffer_p.value;
  double& count = *count_p.value;
  double& countHeader = *countHeader_p.value;
  double& countBuffer = *countBuffer_p.value;
  double sizePayload = kPayloadLength, nBytes = kChunkLength, bytesToRead = 0, bytesLeft = 0, nargin = 1, nargout = 1;
  const uint8_t* dataIn;
  uint8_t* frameOut;
};

// The chunk and the frame put out as a debugger sees them: copies, the
// output written only when the step ends.
struct ShownData {
  uint8_t dataIn[kChunkLength];
  uint8_t frameOut[kPayloadLength] = {};
};

void add_symbols(SymbolScope& scope, Variables& v, ShownData& shown) {
  scope.add("sizePayload", &v.sizePayload, 0, get_value<double, 1, 1>);
  scope.add("nBytes", &v.nBytes, 1, get_value<double, 1, 1>);
  scope.add("bytesToRead", &v.bytesToRead, 2, get_value<double, 1, 1>, set_value<double, 1, 1>);
  scope.add("bytesLeft", &v.bytesLeft, 3, get_value<double, 1, 1>, set_value<double, 1, 1>);
  scope.add("nargin", &v.nargin, 4, get_value<double, 1, 1>, set_value<double, 1, 1>);
  scope.add("nargout", &v.nargout, 5, get_value<double, 1, 1>, set_value<double, 1, 1>);
  scope.add("dataIn", shown.dataIn, 6, get_value<uint8_t, kChunkLength, 1>);
  scope.add("frameOut", shown.frameOut, 7, get_value<uint8_t, kPayloadLength, 1>, set_value<uint8_t, kPayloadLength, 1>);
  scope.add("frame", &v.frame_p, 8, get_persistent<uint8_t, kPayloadLength, 1>,
            set_persistent<uint8_t, kPayloadLength, 1>);
  scope.add("lastFrame", &v.lastFrame_p, 9, get_persistent<uint8_t, kPayloadLength, 1>,
            set_persistent<uint8_t, kPayloadLength, 1>);
  scope.add("count", &v.count_p, 10, get_persistent<double, 1, 1>, set_persistent<double, 1, 1>);
  scope.add("countHeader", &v.countHeader_p, 11, get_persistent<double, 1, 1>, set_persistent<double, 1, 1>);
  scope.add("countBuffer", &v.countBuffer_p, 12, get_persistent<double, 1, 1>, set_persistent<double, 1, 1>);
  scope.add("buffer", &v.buffer_p, 13, get_persistent<uint8_t, kBufferLength, 1>,
            set_persistent<uint8_t, kBufferLength, 1>);
}

// The statements below are written once over a step of either kind (S is
// Step or QuietStep): a quiet step runs the same checks and polls, and its
// hooks report nothing.

// The declarations of the six variables, then sizePayload and nBytes.
template <class S>
void declare(const S& s) {
  cover(s, SF_COV_SCRIPT, 0, 0);
  for (int declaration = 8; declaration <= 13; ++declaration) line(s, declaration);
  line(s, 16);
  line(s, 19);
}

// First use of the six variables: each empty one gets its initial value.
template <class S>
void give_first_values(const S& s, Variables& v) {
  first_use(s, 24, 25, 0, v.buffer_p, kBufferLength);
  first_use(s, 28, 29, 1, v.countBuffer_p, 1);
  first_use(s, 33, 34, 2, v.frame_p, kPayloadLength);
  first_use(s, 37, 38, 3, v.lastFrame_p, kPayloadLength);
  first_use(s, 42, 43, 4, v.count_p, 1);
  first_use(s, 46, 47, 5, v.countHeader_p, 1);
}

// The chunk goes behind the carried bytes.
template <class S>
void append_chunk(const S& s, Variables& v) {
  line(s, 52);
  append(s, v.buffer, v.countBuffer, v.dataIn);
  line(s, 54);
  v.bytesToRead = v.countBuffer + v.nBytes;
}

// A frame begun in an earlier step takes its missing bytes from position i;
// the scan ends when it does.
template <class S>
bool continue_frame(const S& s, Variables& v, double i) {
  line(s, 60);
  if (!both(s, 6, 0, v.countHeader == 3, [&] { return v.count < v.sizePayload; })) return false;
  line(s, 61);
  v.bytesLeft = v.sizePayload - v.count;
  line(s, 62);
  Range from = buffer_source(s, i, i + v.bytesLeft - 1, nullptr);
  move_range(v.frame, frame_tail(s, v.count), v.buffer, from);
  line(s, 63);
  v.count = v.sizePayload;
  line(s, 64);
  v.countBuffer = v.bytesToRead - v.bytesLeft;
  line(s, 65);
  from = buffer_source(s, i + v.bytesLeft, v.bytesToRead, "bytesToRead");
  move_range(v.buffer, buffer_head(s, v.countBuffer), v.buffer, from);
  line(s, 66);
  return true;
}

// The header's last byte at position i: the payload that follows is taken
// whole, or as far as the buffer holds it; the scan ends.
template <class S>
bool complete_header(const S& s, Variables& v, double i) {
  line(s, 70);
  if (!both(s, 7, 1, v.countHeader == 2, [&] { return byte_at(s, v.buffer, i) == kHeaderLastByte; })) return false;
  line(s, 72);
  v.countHeader = 3;
  line(s, 74);
  if (decision(s, 8, v.bytesToRead - i > v.sizePayload)) {
    line(s, 75);
    v.count = v.sizePayload;
    line(s, 76);
    take_frame(s, v.frame, v.buffer, i);
    line(s, 77);
    v.countBuffer = v.bytesToRead - i - v.sizePayload;
    line(s, 78);
    Range from = buffer_source(s, i + v.sizePayload + 1, v.bytesToRead, "bytesToRead");
    move_range(v.buffer, buffer_head(s, v.countBuffer), v.buffer, from);
  } else {
    line(s, 81);
    v.count = v.bytesToRead - i;
    line(s, 82);
    if (decision(s, 9, v.count > 0)) {
      line(s, 83);
      Range from = buffer_source(s, i + 1, v.bytesToRead, "bytesToRead");
      move_range(v.frame, frame_head(s, v.count), v.buffer, from);
    }
    line(s, 85);
    v.countBuffer = 0;
  }
  line(s, 89);
  return true;
}

// The header's first and second byte; one byte advances the state by at most one.
template <class S>
void count_header_bytes(const S& s, Variables& v, double i) {
  line(s, 92);
  if (both(s, 10, 2, v.countHeader == 1, [&] { return byte_at(s, v.buffer, i) == kHeaderByte; })) {
    line(s, 93);
    v.countHeader = 2;
  }
  line(s, 96);
  if (both(s, 11, 3, v.countHeader == 0, [&] { return byte_at(s, v.buffer, i) == kHeaderByte; })) {
    line(s, 97);
    v.countHeader = 1;
  }
}

// Positions 1 to bytesToRead, until a frame continues or a header completes.
template <class S>
void scan(const S& s, Variables& v) {
  line(s, 59);
  int32_t n = host::truncate_to_int32(v.bytesToRead);
  loop_range(1, 1, v.bytesToRead, n);
  LoopPolls polls(s);
  for (int32_t position = 0; position < n; ++position) {
    double i = position + 1.0;
    cover(s, SF_COV_FOR, 0, 1);
    if (continue_frame(s, v, i) || complete_header(s, v, i)) return;
    count_header_bytes(s, v, i);
    polls.poll();
  }
  cover(s, SF_COV_FOR, 0, 0);
}

// A complete frame is output and kept as the last one; otherwise the last
// one is output again.
template <class S>
void frame_complete_tail(const S& s, Variables& v) {
  line(s, 103);
  if (decision(s, 12, v.count == v.sizePayload)) {
    line(s, 104);
    std::memcpy(v.frameOut, v.frame, kPayloadLength);
    line(s, 105);
    std::memcpy(v.lastFrame, v.frame, kPayloadLength);
    line(s, 106);
    std::memset(v.frame, 0, kPayloadLength);
    line(s, 107);
    v.count = 0;
    line(s, 108);
    v.countHeader = 0;
  } else {
    line(s, 111);
    std::memcpy(v.frameOut, v.lastFrame, kPayloadLength);
  }
}

// The script's statements, from the declarations to the last line.
template <class S>
void run_script(const S& s, Variables& v) {
  declare(s);
  give_first_values(s, v);
  append_chunk(s, v);
  scan(s, v);
  frame_complete_tail(s, v);
  line(s, -111);
}

// Nobody listened as the step began: no entry, no symbol scope, no hooks.
// The chunk is read from the input itself, and the frame put out is written
// to the output itself: only the step's last statements write it, and
// nothing after them can stop the step.
void quiet_body(const Step& s) {
  Variables v(s, s.input<uint8_t>(0), s.output<uint8_t>(1));
  run_script(QuietStep{s}, v);
}

}  // namespace

void c6_Brimlow_body(const Step& s) {
  if (unheard()) return quiet_body(s);
  entry(s, kEntryBody);
  ShownData shown;
  std::memcpy(shown.dataIn, s.input<uint8_t>(0), sizeof shown.dataIn);
  Variables v(s, shown.dataIn, shown.frameOut);
  SymbolScope scope(kSymbolCount);
  add_symbols(scope, v, shown);
  run_script(s, v);
  scope.close();
  std::memcpy(s.output<uint8_t>(1), shown.frameOut, sizeof shown.frameOut);
  entry(s, kExitBody);
}

}  // namespace chart
