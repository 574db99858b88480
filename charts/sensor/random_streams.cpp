#include "charts/sensor/random_streams.h"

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
    r.shr3_state[at(s, "state", 1, 2)] = kShr3Seed[0];
    r.shr3_state[at(s, "state", 2, 2)] = kShr3Seed[1];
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
    r.normal_state[at(s, "state", 1, 2)] = kShr3Seed[0];
    r.normal_state[at(s, "state", 2, 2)] = 0;
    if (r.normal_state[at(s, "state", 2, 2)] == 0u) r.normal_state[at(s, "state", 2, 2)] = kShr3Seed[1];
    *r.normal_method_set = true;
    *r.normal_state_set = true;
  }
  return *r.normal_method;
}

}  // namespace

RandomStreams random_streams_of(const chart::Step& step) {
  return RandomStreams{
      step.work<uint32_t>(4),  step.work<bool>(5),  step.work<uint32_t>(6),  step.work<bool>(7),
      step.work<uint32_t>(8),  step.work<bool>(9),  step.work<uint32_t>(10), step.work<bool>(11),
      step.work<uint32_t>(12), step.work<bool>(13), step.work<uint32_t>(14), step.work<bool>(15),
  };
}

double rand(const chart::Step& s, const RandomStreams& r) {
  uint32_t m = method(r);
  if (m == kMcg16807) return mcg16807(mcg_state(r));
  if (m == kShr3cong) return shr3cong(s, shr3_state(s, r)) * 2.328306436538696e-10;
  return genrandu(s, twister_state(s, r));
}

double randn(const chart::Step& s, const RandomStreams& r) {
  uint32_t normal = normal_method(s, r);
  if (normal == kMcg16807) return mcg16807_normal(&r.normal_state[at(s, "state", 1, 2)]);
  if (normal != 0u) return shr3cong_normal(s, r.normal_state);
  uint32_t m = method(r);
  if (m == kMcg16807) return mcg16807_normal(mcg_state(r));
  if (m == kShr3cong) return shr3cong_normal(s, shr3_state(s, r));
  return mtziggurat(s, twister_state(s, r));
}

}  // namespace sensor
