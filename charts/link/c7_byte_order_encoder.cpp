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

// Passes first..kValues of the encoding loop, each value from in to out
// through vec; Quiet leaves out the hooks and returns the next pass when a
// slow poll turns a listener on, 0 when the loop is done.
template <bool Quiet>
[[gnu::always_inline]] inline int encode_values(const Step& s, const uint8_t (*in)[kValueBytes],
                                                uint8_t (*out)[kValueBytes], uint8_t* vec, int first,
                                                LoopPolls& polls) {
#pragma GCC unroll 40
  for (int value = first; value <= kValues; ++value) {
    double k = value;
    if constexpr (!Quiet) cover(s, SF_COV_FOR, 0, 1);
    if constexpr (!Quiet) line(s, 10);
    std::memcpy(vec, in[index(s, "frameIn", integer(s, "k", k), 1, kValues, 1, 0) - 1], kValueBytes);
    if constexpr (!Quiet) line(s, 11);
    uint8_t* to = out[index(s, "frameOut", integer(s, "k", k), 1, kValues, 1, 0) - 1];
    std::memcpy(to, reversed(vec).bytes, kValueBytes);
    if (polls.poll() && Quiet && !unheard()) return value + 1;
  }
  return 0;
}

// Nobody listens: the values go straight from the input, each pass
// written before it is read, so the output needs no zeroing.
void quiet_body(const Step& s) {
  using Frame = const uint8_t(*)[kValueBytes];
  uint8_t vec[kValueBytes];
  uint8_t frameOut[kValues][kValueBytes];
  LoopPolls polls(s);
  int next = encode_values<true>(s, reinterpret_cast<Frame>(s.input<uint8_t>(0)), frameOut, vec, 1, polls);
  if (next) {
    encode_values<false>(s, reinterpret_cast<Frame>(s.input<uint8_t>(0)), frameOut, vec, next, polls);
    cover(s, SF_COV_FOR, 0, 0);
    line(s, -11);
  }
  std::memcpy(s.output<uint8_t>(1), frameOut, sizeof frameOut);
  if (next) entry(s, kExitBody);
}
}  // namespace

void c7_Brimlow_body(const Step& s) {
  if (unheard()) return quiet_body(s);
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
  LoopPolls polls(s);
  encode_values<false>(s, frameIn, frameOut, vec, 1, polls);
  cover(s, SF_COV_FOR, 0, 0);
  line(s, -11);
  scope.close();
  std::memcpy(s.output<uint8_t>(1), frameOut, sizeof frameOut);
  entry(s, kExitBody);
}

}  // namespace chart
