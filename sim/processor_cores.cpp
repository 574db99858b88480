#include "sim/processor_cores.h"

#include <sched.h>

#include <thread>

namespace sim {

unsigned usable_cores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) {  // more cores than a set holds
    unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
  }
  int n = CPU_COUNT(&cores);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

}  // namespace sim
