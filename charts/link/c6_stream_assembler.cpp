// Chart 6 of Brimlow, the stream frame assembler: finds frames (the header
// 171 171 170, then an 80-byte payload) in a link stream that arrives 83
// bytes per step, carries unconsumed bytes over in `buffer`, and outputs
// the newest completed payload, repeating the last one otherwise.
//
// The persistent variables are the block's work vectors: a step that is
// heard reads and writes them there at every statement; a quiet step holds
// the counters in registers and stores them back wherever it can stop or
// be looked at (c6_variables.h), so what a stop leaves behind is exactly
// what the statements before it wrote. Every access to `buffer` and
// `frame` goes through a bounds check that refuses even with the
// run-time's checks off, or lies in a range whose ends are checked or
// known to be in bounds (c6_ranges.h).
#include <algorithm>
#include <cstring>

#include "charts/common/chart_bodies.h"
#include "charts/common/symbol_converters.h"
#include "charts/link/c6_ranges.h"
#include "charts/link/c6_variables.h"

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
void give_first_values(const S& s) {
  const Step& step = s;
  first_use(s, 24, 25, 0, persistent<kDefinition, kBuffer>(step), kBufferLength);
  first_use(s, 28, 29, 1, persistent<kDefinition, kCountBuffer>(step), 1);
  first_use(s, 33, 34, 2, persistent<kDefinition, kFrame>(step), kPayloadLength);
  first_use(s, 37, 38, 3, persistent<kDefinition, kLastFrame>(step), kPayloadLength);
  first_use(s, 42, 43, 4, persistent<kDefinition, kCount>(step), 1);
  first_use(s, 46, 47, 5, persistent<kDefinition, kCountHeader>(step), 1);
}

// The chunk goes behind the carried bytes.
template <class S, class V>
void append_chunk(const S& s, V& v) {
  line(s, 52);
  append(s, v.buffer, v.countBuffer, v.dataIn);
  line(s, 54);
  v.bytesToRead = v.countBuffer + v.nBytes;
}

// A frame begun in an earlier step takes its missing bytes from position i;
// the scan ends when it does.
template <class S, class V>
bool continue_frame(const S& s, V& v, typename V::Number i) {
  line(s, 60);
  if (!both(s, 6, 0, v.countHeader == kHeaderComplete, [&] { return v.count < v.sizePayload; })) return false;
  line(s, 61);
  v.bytesLeft = v.sizePayload - v.count;
  line(s, 62);
  Range from = buffer_source(s, i, i + v.bytesLeft - 1, nullptr);
  move_range(v.frame, frame_tail(s, v.count), v.bytes_of(from), from);
  line(s, 63);
  v.count = v.sizePayload;
  line(s, 64);
  v.countBuffer = v.bytesToRead - v.bytesLeft;
  line(s, 65);
  from = buffer_source(s, i + v.bytesLeft, v.bytesToRead, "bytesToRead");
  move_range(v.buffer, buffer_head(s, v.countBuffer), v.bytes_of(from), from);
  line(s, 66);
  return true;
}

// The header's last byte at position i: the payload that follows is taken
// whole, or as far as the buffer holds it; the scan ends.
template <class S, class V>
bool complete_header(const S& s, V& v, typename V::Number i) {
  line(s, 70);
  if (!both(s, 7, 1, v.countHeader == 2, [&] { return byte_at(s, v.buffer, i) == kHeaderLastByte; })) return false;
  line(s, 72);
  v.countHeader = kHeaderComplete;
  line(s, 74);
  if (decision(s, 8, v.bytesToRead - i > v.sizePayload)) {
    line(s, 75);
    v.count = v.sizePayload;
    line(s, 76);
    v.take_payload(s, i);
    line(s, 77);
    v.countBuffer = v.bytesToRead - i - v.sizePayload;
    line(s, 78);
    Range from = buffer_source(s, i + v.sizePayload + 1, v.bytesToRead, "bytesToRead");
    move_range(v.buffer, buffer_head(s, v.countBuffer), v.bytes_of(from), from);
  } else {
    line(s, 81);
    v.count = v.bytesToRead - i;
    line(s, 82);
    if (decision(s, 9, v.count > 0)) {
      line(s, 83);
      Range from = buffer_source(s, i + 1, v.bytesToRead, "bytesToRead");
      move_range(v.frame, frame_head(s, v.count), v.bytes_of(from), from);
    }
    line(s, 85);
    v.countBuffer = 0;
  }
  line(s, 89);
  return true;
}

// The header's first and second byte; one byte advances the state by at most one.
template <class S, class V>
void count_header_bytes(const S& s, V& v, typename V::Number i) {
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

// Positions from + 1 to bytesToRead, until a frame continues or a header
// completes. Answers 0, or the positions scanned when a slow poll left the
// counters where `v` cannot hold them: the scan then goes on in place.
template <class S, class V>
int32_t scan_positions(const S& s, V& v, int32_t from) {
  int32_t n = host::truncate_to_int32(v.bytesToRead);
  LoopPolls polls(s);
  for (int32_t position = from; position < n; ++position) {
    typename V::Number i = position + 1;
    cover(s, SF_COV_FOR, 0, 1);
    if (continue_frame(s, v, i) || complete_header(s, v, i)) return 0;
    count_header_bytes(s, v, i);
    if (polls.poll([&] { v.store(); }) && !v.reload()) return position + 1;
  }
  cover(s, SF_COV_FOR, 0, 0);
  return 0;
}

// The scan over positions 1 to bytesToRead.
template <class S, class V>
int32_t scan(const S& s, V& v) {
  line(s, 59);
  using Number = typename V::Number;
  loop_range(Number{1}, Number{1}, v.bytesToRead, host::truncate_to_int32(v.bytesToRead));
  return scan_positions(s, v, 0);
}

// A complete frame is output and kept as the last one; otherwise the last
// one is output again.
template <class S, class V>
void frame_complete_tail(const S& s, V& v) {
  line(s, 103);
  if (decision(s, 12, v.count == v.sizePayload)) {
    line(s, 104);
    if (!v.payload_put_out()) std::memcpy(v.frameOut, v.frame, kPayloadLength);
    line(s, 105);
    if (!v.payload_put_out()) std::memcpy(v.lastFrame, v.frame, kPayloadLength);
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

// The statements from the append to the frame put out. Answers 0, or the
// positions scanned when the scan is to go on in place.
template <class S, class V>
int32_t append_scan_complete(const S& s, V& v) {
  append_chunk(s, v);
  if (int32_t scanned = scan(s, v)) return scanned;
  frame_complete_tail(s, v);
  return 0;
}

// A quiet step in place, from the append or from the scan's position
// `scanned` on. Out of line, so that the held road keeps its registers.
[[gnu::noinline]] void quiet_in_place(const Step& s) {
  Variables v(s, s.input<uint8_t>(0), s.output<uint8_t>(1));
  append_scan_complete(QuietStep{s}, v);
}
[[gnu::noinline]] void quiet_in_place_from(const Step& s, int32_t bytesToRead, int32_t scanned) {
  Variables v(s, s.input<uint8_t>(0), s.output<uint8_t>(1));
  v.bytesToRead = bytesToRead;
  scan_positions(QuietStep{s}, v, scanned);
  frame_complete_tail(QuietStep{s}, v);
}

// Nobody listened as the step began: no entry, no symbol scope, no hooks.
// The chunk is read from the input itself, and the frame put out is written
// to the output itself: only the step's last statements write it, and
// nothing after them can stop the step. The statements after the first
// uses run over held counters while they are whole numbers in their ranges
// (the held ones go back to their work vectors as `held` ends), otherwise
// in place. Out of line, so that the heard road's scope and copies take
// none of its registers or stack.
[[gnu::noinline]] void quiet_body(const Step& s) {
  QuietStep q{s};
  declare(q);
  give_first_values(q);
  {
    HeldVariables held(s);
    if (!held.holding) return quiet_in_place(s);
    int32_t scanned = append_scan_complete(q, held);
    if (scanned) return quiet_in_place_from(s, held.bytesToRead, scanned);
  }
  line(q, -111);
}

// A debugger or the coverage recorder listens: the chunk and the frame put
// out are the copies the debugger sees, the output written as the step ends.
[[gnu::noinline]] void heard_body(const Step& s) {
  entry(s, kEntryBody);
  ShownData shown;
  std::memcpy(shown.dataIn, s.input<uint8_t>(0), sizeof shown.dataIn);
  Variables v(s, shown.dataIn, shown.frameOut);
  SymbolScope scope(kSymbolCount);
  add_symbols(scope, v, shown);
  declare(s);
  give_first_values(s);
  append_scan_complete(s, v);
  line(s, -111);
  scope.close();
  std::memcpy(s.output<uint8_t>(1), shown.frameOut, sizeof shown.frameOut);
  entry(s, kExitBody);
}

}  // namespace

void c6_Brimlow_body(const Step& s) {
  if (unheard()) return quiet_body(s);
  heard_body(s);
}

}  // namespace chart
