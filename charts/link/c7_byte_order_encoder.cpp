// Chart 7 of Brimlow, the value byte-order encoder: the 8 bytes of each of
// 33 doubles in reverse order, the big-endian link form of the value.
// Values move as raw 8-byte patterns only, never through a floating-point
// register, so every pattern keeps its bits (signalling NaNs included).
#include <cstring>

#include "charts/common/chart_bodies.h"
#include "charts/common/symbol_converters.h"
#include "charts/link/c7_definition.h"

namespace chart {

namespace {
using namespace c7;

struct Value {
  uint8_t bytes[kValueBytes];
};

// vec(8), vec(7), ..., vec(1): one integer byte swap.
Value reversed(const uint8_t* vec) {
  uint64_t word;
  std::memcpy(&word, vec, sizeof word);
  word = __builtin_bswap64(word);
  Value v;
  std::memcpy(v.bytes, &word, sizeof word);
  return v;
}

// The encoding loop and its end, each value from in through vec to
// `put(position, value)`, the position counted from 0, over a step of
// either kind (Step or QuietStep).
template <class S, class Put>
[[gnu::always_inline]] inline void encode_values(const S& s, const uint8_t (*in)[kValueBytes], uint8_t* vec,
                                                 Put put) {
  LoopPolls polls(s);
#pragma GCC unroll 40
  for (int value = 1; value <= kValues; ++value) {
    double k = value;
    cover(s, SF_COV_FOR, 0, 1);
    line(s, 10);
    std::memcpy(vec, in[index(s, "frameIn", integer(s, "k", k), 1, kValues, 1, 0) - 1], kValueBytes);
    line(s, 11);
    put(index(s, "frameOut", integer(s, "k", k), 1, kValues, 1, 0) - 1, reversed(vec));
    polls.poll();
  }
  cover(s, SF_COV_FOR, 0, 0);
  line(s, -11);
}

// Nobody listened as the step began: no entry, no symbol scope, no hooks,
// and no copies of vec or of the values, which nothing sees before the
// output holds them. The passes make their checks and polls; after the
// last poll every value goes from the input, which holds them all until
// then, straight into the output, each read before its reversal is
// written. A stop in a poll leaves the output as the previous step wrote
// it. Out of line, so that the heard road's frame takes none of its
// registers or stack.
[[gnu::noinline]] void quiet_body(const Step& s) {
  using Frame = const uint8_t(*)[kValueBytes];
  auto frameIn = reinterpret_cast<Frame>(s.input<uint8_t>(0));
  uint8_t vec[kValueBytes];
  encode_values(QuietStep{s}, frameIn, vec, [](int32_t, Value) {});
  auto frameOut = reinterpret_cast<uint8_t(*)[kValueBytes]>(s.output<uint8_t>(1));
#pragma GCC unroll 40
  for (int k = 0; k < kValues; ++k) std::memcpy(frameOut[k], reversed(frameIn[k]).bytes, kValueBytes);
}

// A debugger or the coverage recorder listens: the input, vec and the
// values are the copies the debugger sees, the output written as the step
// ends.
[[gnu::noinline]] void heard_body(const Step& s) {
  entry(s, kEntryBody);
  uint8_t frameIn[kValues][kValueBytes];
  std::memcpy(frameIn, s.input<uint8_t>(0), sizeof frameIn);
  uint8_t vec[kValueBytes] = {};
  double nargin = 1, nargout = 1;
  uint8_t frameOut[kValues][kValueBytes];
  SymbolScope scope(kSymbolCount);
  scope.add("vec", vec, 0, get_value<uint8_t, 1, kValueBytes>, set_value<uint8_t, 1, kValueBytes>);
  scope.add("nargin", &nargin, 1, get_value<double, 1, 1>, set_value<double, 1, 1>);
  scope.add("nargout", &nargout, 2, get_value<double, 1, 1>, set_value<double, 1, 1>);
  scope.add("frameIn", frameIn, 3, get_value<double, kValues, 1>);
  scope.add("frameOut", frameOut, 4, get_value<double, kValues, 1>, set_value<double, kValues, 1>);
  cover(s, SF_COV_SCRIPT, 0, 0);
  line(s, 5);
  std::memset(frameOut, 0, sizeof frameOut);
  line(s, 7);
  encode_values(s, frameIn, vec,
                [&](int32_t position, Value v) { std::memcpy(frameOut[position], v.bytes, kValueBytes); });
  scope.close();
  std::memcpy(s.output<uint8_t>(1), frameOut, sizeof frameOut);
  entry(s, kExitBody);
}

}  // namespace

void c7_Brimlow_body(const Step& s) {
  if (unheard()) return quiet_body(s);
  heard_body(s);
}

}  // namespace chart
