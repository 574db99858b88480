#include "sim/processor_cores.h"

#include <sched.h>

namespace sim {

unsigned usable_cores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  int n = CPU_COUNT(&cores);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

}  // namespace sim
