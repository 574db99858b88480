/*
 * Seeds and regenerates the state array in place and draws uniforms and normals from it through
 * twister_word. A uniform takes two words per try; a normal takes two and adds uniforms only
 * outside a layer's inner edge, so the number of words per draw varies.
 */
#include "charts/sensor/twister.h"

#include "charts/sensor/normal_tables.h"
#include "scalar_math.h"
#include "sf_runtime.h"

namespace sensor {
namespace {

// Word k takes the upper bit of word k and the lower bits of word `next`,
// twisted into word `far`.
inline void twist(const chart::Step& s, uint32_t* state, int32_t k, int32_t next, int32_t far) {
  uint32_t& word = state[at(s, "state", k, kTwisterWords)];
  uint32_t y = (word & 0x80000000u) | (state[at(s, "state", next, kTwisterWords)] & 0x7fffffffu);
  word = state[at(s, "state", far, kTwisterWords)] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
}

// Draws again until a value is accepted; the tail beyond the base layer.
double ziggurat_tail(const chart::Step& s, uint32_t* state, double x) {
  double t, e;
  do {
    t = muDoubleScalarLog(genrandu(s, state)) * 0.273661237329758;
    e = muDoubleScalarLog(genrandu(s, state));
  } while (!(-2.0 * e > t * t));
  return x < 0.0 ? t - 3.65415288536101 : 3.65415288536101 - t;
}

}  // namespace

void twister_seed(const chart::Step& s, uint32_t* state, uint32_t seed) {
  state[at(s, "state", 1, kTwisterWords)] = seed;
  for (int32_t k = 2; k <= 624; ++k) {
    uint32_t previous = state[at(s, "state", k - 1, kTwisterWords)];
    state[at(s, "state", k, kTwisterWords)] =
        1812433253u * (previous ^ (previous >> 30)) + static_cast<uint32_t>(k - 1);
  }
  state[at(s, "state", kTwisterWords, kTwisterWords)] = 624u;
}

void twister_regenerate(const chart::Step& s, uint32_t* state) {
  // The order matters because the array is overwritten as it is read. Words 1 to 227 mix in a word
  // 397 places ahead that still holds its old value; from 228 on, the far word is already new, as
  // word 228 takes the new word 1.
  for (int32_t k = 1; k <= 227; ++k) twist(s, state, k, k + 1, k + 397);
  for (int32_t k = 228; k <= 623; ++k) twist(s, state, k, k + 1, k - 227);
  twist(s, state, 624, 1, 397);
}

bool is_valid_state(const chart::Step& s, const uint32_t* state) {
  uint32_t p = state[at(s, "state", kTwisterWords, kTwisterWords)];
  if (p < 1u || p >= static_cast<uint32_t>(kTwisterWords)) return false;
  for (int32_t k = 1; k <= 624; ++k) {
    if (state[at(s, "state", k, kTwisterWords)] != 0u) return true;
  }
  return false;
}

double genrandu(const chart::Step& s, uint32_t* state) {
  for (;;) {
    uint32_t a = twister_word(s, state) >> 5;
    uint32_t b = twister_word(s, state) >> 6;
    double r = 1.1102230246251565e-16 * (static_cast<double>(a) * 67108864.0 + static_cast<double>(b));
    if (r != 0.0) return r;
    // An all-zero array regenerates to zeros, so without this check the loop would never end.
    // Checking only after a zero draw keeps the usual draw cheap.
    if (!is_valid_state(s, state)) sf_identifier_error("Coder:MATLAB:rand_invalidTwisterState", 0, nullptr);
  }
}

double mtziggurat(const chart::Step& s, uint32_t* state) {
  const ZigguratTables& t = ziggurat_tables();
  for (;;) {
    uint32_t w1 = twister_word(s, state);
    uint32_t w2 = twister_word(s, state);
    // The top 8 bits of w2 pick layer 1 to 256. Its other 24 bits join 29 bits of w1 into a 53-bit
    // number, which u scales to at least -1 and below 1.
    uint32_t i = (w2 >> 24) + 1u;
    double u = (static_cast<double>(w1 >> 3) * 16777216.0 + static_cast<double>(w2 & 0xFFFFFFu)) *
                   2.220446049250313e-16 -
               1.0;
    double x = u * t.E[at(s, "E", i + 1u, 257)];
    if (t.E[at(s, "E", i, 257)] >= muDoubleScalarAbs(x)) return x;
    if (i >= 256u) return ziggurat_tail(s, state, x);
    double y = genrandu(s, state);
    double f_inner = t.F[at(s, "F", i + 1u, 257)];
    // Between the two edges, a uniform height between the layer's two densities is compared with
    // the density at x; a point above the curve starts over with new words.
    if (muDoubleScalarExp(-0.5 * x * x) > f_inner + y * (t.F[at(s, "F", i, 257)] - f_inner)) return x;
  }
}

}  // namespace sensor
