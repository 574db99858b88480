/*
 * One static record holds two core masks, the one the process was given and a single-core one, and
 * EveryCore switches the calling thread between them around a launch. Until pin_to_one_core has
 * succeeded, EveryCore leaves the affinity alone.
 */
#include "bench/core_pin.h"

#include <sched.h>

#include <cstdlib>
#include <string>

namespace bench {

namespace {

struct Cores {
  cpu_set_t given{};  // the cores the process was started with
  cpu_set_t pinned{};
  bool pinned_valid = false;
};

Cores& cores() {
  static Cores c;
  return c;
}

int chosen_core(const cpu_set_t& given) {
  if (const char* wanted = std::getenv("BENCH_CORE"); wanted && *wanted) {
    char* end = nullptr;
    long core = std::strtol(wanted, &end, 10);
    // Text with a tail, such as 3x, or a core outside the given set falls through to the highest
    // core given.
    if (*end == '\0' && core >= 0 && core < CPU_SETSIZE && CPU_ISSET(static_cast<int>(core), &given))
      return static_cast<int>(core);
  }
  for (int core = CPU_SETSIZE - 1; core >= 0; --core)
    if (CPU_ISSET(core, &given)) return core;
  return -1;
}

}  // namespace

int pin_to_one_core() {
  Cores& c = cores();
  if (sched_getaffinity(0, sizeof c.given, &c.given) != 0) return -1;
  int core = chosen_core(c.given);
  if (core < 0) return -1;
  CPU_ZERO(&c.pinned);
  CPU_SET(core, &c.pinned);
  if (sched_setaffinity(0, sizeof c.pinned, &c.pinned) != 0) return -1;
  c.pinned_valid = true;
  return core;
}

EveryCore::EveryCore() {
  const Cores& c = cores();
  widened_ = c.pinned_valid && sched_setaffinity(0, sizeof c.given, &c.given) == 0;
}

EveryCore::~EveryCore() {
  if (widened_) sched_setaffinity(0, sizeof cores().pinned, &cores().pinned);
}

}  // namespace bench
