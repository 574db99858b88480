/*
 * Both functions go straight to the checks_on flag in the host's runtime state.
 */
#include "sim/runtime_checks.h"

#include "host/runtime/runtime_state.h"

namespace sim {

void set_runtime_checks(bool on) { host::runtime().checks_on = on; }
bool runtime_checks() { return host::runtime().checks_on; }

}  // namespace sim
