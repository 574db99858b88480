/*
 * Advances a congruential and a xorshift word side by side and shapes their sum into standard
 * normals. One word is enough when the value falls inside its strip's inner edge; otherwise a
 * second word decides the wedge, and the tail draws further pairs until one is accepted.
 */
#include "charts/sensor/shr3cong.h"

#include "charts/sensor/normal_tables.h"
#include "scalar_math.h"

namespace sensor {
namespace {

// 0.5 plus the signed word times 2^-32: a value in [0, 1).
double centred_uniform(uint32_t w) { return 0.5 + static_cast<int32_t>(w) * 2.328306436538696e-10; }

double with_sign_of(double r, double magnitude_when_negative, double magnitude_when_positive) {
  return r < 0.0 ? magnitude_when_negative : magnitude_when_positive;
}

double strip_tail(const chart::Step& s, uint32_t* state, double r) {
  double t, e;
  do {
    // The logarithm is never positive, so the result lies at or beyond 2.776994 on r's side.
    t = muDoubleScalarLog(centred_uniform(shr3cong(s, state))) / 2.776994;
    e = muDoubleScalarLog(centred_uniform(shr3cong(s, state)));
  } while (!(-2.0 * e > t * t));
  return with_sign_of(r, t - 2.776994, 2.776994 - t);
}

}  // namespace

uint32_t shr3cong(const chart::Step& s, uint32_t* state) {
  uint32_t& c = state[at(s, "state", 1, kPairLength)];
  uint32_t& z = state[at(s, "state", 2, kPairLength)];
  c = 69069u * c + 1234567u;
  z ^= z << 13;
  z ^= z >> 17;
  z ^= z << 5;
  return c + z;
}

double shr3cong_normal(const chart::Step& s, uint32_t* state) {
  const double* S = kStripEdges;
  uint32_t w = shr3cong(s, state);
  // The low six bits pick strip 1 to 64, so j + 1 stays within the 65 edges. For w = 0x40000000, j
  // is 1 and r is 0.5 * 0.4573146 = 0.2286573, below 0.340945, and is returned.
  uint32_t j = (w & 63u) + 1u;
  const double edge = S[at(s, "S", j, 65)];
  const double next_edge = S[at(s, "S", j + 1u, 65)];
  double r = static_cast<int32_t>(w) * 4.656612873077393e-10 * next_edge;
  if (edge >= muDoubleScalarAbs(r)) return r;
  double x = (muDoubleScalarAbs(r) - edge) / (next_edge - edge);
  double y = centred_uniform(shr3cong(s, state));
  double sum = x + y;
  if (sum > 1.301198) return with_sign_of(r, 0.4878992 * x - 0.4878992, 0.4878992 - 0.4878992 * x);
  if (sum <= 0.9689279) return r;
  x = 0.4878992 - 0.4878992 * x;
  if (y > 12.67706 - 12.37586 * muDoubleScalarExp(-0.5 * x * x)) return with_sign_of(r, -x, x);
  if (muDoubleScalarExp(-0.5 * r * r) >= muDoubleScalarExp(-0.5 * next_edge * next_edge) + y * 0.01958303 / next_edge) {
    return r;
  }
  return strip_tail(s, state, r);
}

}  // namespace sensor
