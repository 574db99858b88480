/*
 * Routes each uniform or normal draw to one of three generators, picked by persistent selectors.
 * The draws fetch a generator's state through helpers that seed it on first need, so a draw leaves
 * the states it does not use as they are. While the normal selector is 0, normal draws share the
 * uniform draws' selector and state and so move the uniform sequence on; any other value keeps
 * them on a separate pair.
 */
#include "charts/sensor/random_streams.h"

#include "charts/common/persistent_binding.h"
#include "charts/sensor/mcg16807.h"
#include "charts/sensor/shr3cong.h"
#include "charts/sensor/twister.h"

namespace sensor {
namespace {

constexpr uint32_t kDefaultMethod = 7;  // the twister
constexpr uint32_t kMcg16807 = 4;
constexpr uint32_t kShr3cong = 5;
constexpr uint32_t kMcgSeed = 1144108930u;
constexpr uint32_t kShr3Seed[2] = {362436069u, 521288629u};
constexpr uint32_t kTwisterSeed = 5489u;

uint32_t method(const RandomStreams& r) {
  if (!*r.method_set) {
    *r.method = kDefaultMethod;
    *r.method_set = true;
  }
  return *r.method;
}

uint32_t* mcg_state(const RandomStreams& r) {
  if (!*r.mcg_state_set) {
    *r.mcg_state = kMcgSeed;
    *r.mcg_state_set = true;
  }
  return r.mcg_state;
}

uint32_t* shr3_state(const chart::Step& s, const RandomStreams& r) {
  if (!*r.shr3_state_set) {
    r.shr3_state[at(s, "state", 1, kPairLength)] = kShr3Seed[0];
    r.shr3_state[at(s, "state", 2, kPairLength)] = kShr3Seed[1];
    *r.shr3_state_set = true;
  }
  return r.shr3_state;
}

uint32_t* twister_state(const chart::Step& s, const RandomStreams& r) {
  if (!*r.twister_state_set) {
    twister_seed(s, r.twister_state, kTwisterSeed);
    *r.twister_state_set = true;
  }
  return r.twister_state;
}

// The normal selector and the normal draw's own state are given their
// first values together.
uint32_t normal_method(const chart::Step& s, const RandomStreams& r) {
  if (!*r.normal_method_set) {
    *r.normal_method = 0;
    r.normal_state[at(s, "state", 1, kPairLength)] = kShr3Seed[0];
    r.normal_state[at(s, "state", 2, kPairLength)] = 0;
    // The word was just set to 0, so the pair starts as 362436069 and 521288629, like the shr3cong
    // seed. A xorshift word of 0 would stay 0.
    uint32_t& second = r.normal_state[at(s, "state", 2, kPairLength)];
    if (second == 0u) second = kShr3Seed[1];
    *r.normal_method_set = true;
    *r.normal_state_set = true;
  }
  return *r.normal_method;
}

}  // namespace

RandomStreams random_streams_of(const chart::Step& step) {
  using namespace chart::c2;
  using chart::persistent;
  auto method = persistent<kDefinition, kGeneratorMethod>(step), mcg = persistent<kDefinition, kMcgState>(step),
       shr3 = persistent<kDefinition, kShr3State>(step), twister = persistent<kDefinition, kTwisterState>(step),
       normal_method = persistent<kDefinition, kNormalMethod>(step),
       normal_state = persistent<kDefinition, kNormalState>(step);
  // The initialisers must follow the field order of RandomStreams. Value pointers and flags
  // alternate in type, so two swapped variables would still compile.
  return RandomStreams{method.value,        method.not_empty,        mcg.value,          mcg.not_empty,
                       shr3.value,          shr3.not_empty,          twister.value,      twister.not_empty,
                       normal_method.value, normal_method.not_empty, normal_state.value, normal_state.not_empty};
}

double rand(const chart::Step& s, const RandomStreams& r) {
  uint32_t m = method(r);
  if (m == kMcg16807) return mcg16807(mcg_state(r));
  // The factor is about 2^-32, so word 0 gives exactly 0; the twister's draw never does.
  if (m == kShr3cong) return shr3cong(s, shr3_state(s, r)) * 2.328306436538696e-10;
  return genrandu(s, twister_state(s, r));
}

double randn(const chart::Step& s, const RandomStreams& r) {
  uint32_t normal = normal_method(s, r);
  // The polar method keeps a one-word state, so it runs on word 1 and leaves word 2 untouched.
  if (normal == kMcg16807) return mcg16807_normal(&r.normal_state[at(s, "state", 1, kPairLength)]);
  if (normal != 0u) return shr3cong_normal(s, r.normal_state);
  uint32_t m = method(r);
  if (m == kMcg16807) return mcg16807_normal(mcg_state(r));
  if (m == kShr3cong) return shr3cong_normal(s, shr3_state(s, r));
  return mtziggurat(s, twister_state(s, r));
}

}  // namespace sensor
