// Chart 5 of Brimlow, the frame decoder: an 80-byte link frame becomes ten
// doubles, each sent most significant byte first. Each group of eight bytes
// is taken in reverse order and its bit pattern reinterpreted, never
// converted, so every pattern (NaN payloads included) comes through.
#include <cstring>

#include "charts/common/chart_bodies.h"
#include "charts/common/integer_division.h"
#include "charts/common/symbol_converters.h"
#include "charts/link/c5_definition.h"

namespace chart {

namespace {
using namespace c5;

constexpr const char* kTypecastTarget =
    "frameOut(k+1) = typecast((uint8([frameIn((k+1)*8:-1:k*8+1)])),'double')";

// The eight bytes from `first` on in reverse order, byte i at bits 8i to
// 8i + 7 as it lies in memory: the value sent most significant byte first.
inline uint64_t reversed_group(const uint8_t* first) {
  uint64_t group;
  std::memcpy(&group, first, sizeof group);
  return __builtin_bswap64(group);
}

// The decoding loop and its end, over a step of either kind (Step or
// QuietStep); each pass hands its value to `put(position, value)`, the
// position counted from 0.
template <class S, class Put>
[[gnu::always_inline]] inline void decode_values(const S& s, const uint8_t* frameIn, Put put) {
  const sf_numbers& numbers = static_cast<const Step&>(s).n;
  LoopPolls polls(s);
  // Unrolled, every position below is a constant and its checks fold away.
#pragma GCC unroll 40
  for (int32_t k = 0; k < kValues; ++k) {
    cover(s, SF_COV_FOR, 0, 1);
    line(s, 10);
    double hi = (static_cast<double>(k) + 1.0) * kValueBytes;
    double lo = static_cast<double>(k) * kValueBytes + 1.0;
    int32_t start = 1, step = 1, end = 0;
    if (!(lo > hi)) {
      start = static_cast<int32_t>(hi);
      end = static_cast<int32_t>(lo);
      step = -1;
    }
    int32_t n = div_floor(numbers, end - start, step) + 1;
    // The 8-byte group, byte i at bits 8i to 8i + 7 as it lies in memory;
    // built in a register so the reinterpretation below reads no bytes
    // just stored.
    uint64_t group = 0;
    if (n == kValueBytes && step == -1 && start >= kValueBytes && start <= kFrameLength) {
      // bytes start down to start - 7: the eight bytes below start, reversed
      group = reversed_group(frameIn + start - kValueBytes);
    } else {
      for (int32_t i = 0; i < n && i < kValueBytes; ++i)
        group |= static_cast<uint64_t>(frameIn[start + step * i - 1]) << (8 * i);
    }
    int32_t q = div_truncate(numbers, n, kValueBytes);
    if (q * kValueBytes != n) sf_identifier_error("Coder:MATLAB:typecastc_notEnoughInputElements", 0, nullptr);
    int32_t rows = n > 1 ? q : 1, cols = n > 1 ? 1 : q;
    double result = 0.0;
    index(s, "", 1, 1, rows * cols, 1, 0);
    index(s, "", 1, 1, n, 1, 0);
    std::memcpy(&result, &group, sizeof result);
    size_equal(1, rows * cols);
    index(s, kTypecastTarget, 1, 1, rows, 1, 0);
    index(s, kTypecastTarget, 1, 1, cols, 2, 0);
    put(host::truncate_to_int32(static_cast<double>(k) + 1.0) - 1, result);
    polls.poll();
  }
  cover(s, SF_COV_FOR, 0, 0);
  line(s, -10);
}

// Nobody listened as the step began: no entry, no symbol scope, no hooks,
// and no copy of the values, which nothing sees before the output holds
// them. The passes make their checks and polls; after the last poll every
// value goes from the input, which holds them all until then, straight
// into the output, each group read before its value is written. A stop in
// a poll leaves the output as the previous step wrote it. Out of line, so
// that the heard road's frame takes none of its registers or stack.
[[gnu::noinline]] void quiet_body(const Step& s) {
  const uint8_t* frameIn = s.input<uint8_t>(0);
  decode_values(QuietStep{s}, frameIn, [](int32_t, double) {});
  uint8_t* frameOut = s.output<uint8_t>(1);
#pragma GCC unroll 10
  for (int k = 0; k < kValues; ++k) {
    uint64_t group = reversed_group(frameIn + k * kValueBytes);
    std::memcpy(frameOut + k * kValueBytes, &group, sizeof group);
  }
}

// A debugger or the coverage recorder listens: the frame and the values
// are the copies the debugger sees, the output written as the step ends.
[[gnu::noinline]] void heard_body(const Step& s) {
  entry(s, kEntryBody);
  uint8_t frameIn[kFrameLength];
  std::memcpy(frameIn, s.input<uint8_t>(0), sizeof frameIn);
  double nargin = 1, nargout = 1;
  double frameOut[kValues];
  SymbolScope scope(kSymbolCount);
  scope.add("nargin", &nargin, 0, get_value<double, 1, 1>);
  scope.add("nargout", &nargout, 1, get_value<double, 1, 1>);
  scope.add("frameIn", frameIn, 2, get_value<uint8_t, kFrameLength, 1>);
  scope.add("frameOut", frameOut, 3, get_value<double, kValues, 1>, set_value<double, kValues, 1>);
  cover(s, SF_COV_SCRIPT, 0, 0);
  line(s, 5);
  std::memset(frameOut, 0, sizeof frameOut);
  line(s, 9);
  decode_values(s, frameIn, [&](int32_t position, double value) { frameOut[position] = value; });
  scope.close();
  std::memcpy(s.output<double>(1), frameOut, sizeof frameOut);
  entry(s, kExitBody);
}
}  // namespace

void c5_Brimlow_body(const Step& s) {
  if (unheard()) return quiet_body(s);
  heard_body(s);
}

}  // namespace chart
