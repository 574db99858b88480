/*
 * Forwards the host's own count; nothing is counted or cached here.
 */
#include "sim/live_values.h"

#include "host/arrays/host_inspect.h"

namespace sim {

size_t live_array_values() { return host_live_arrays(); }

}  // namespace sim
