// Whether the user asked the run to end, which a run asks before every
// step: a Ctrl-C (counted by the SIGINT handler of sim/interrupts.h), or
// the host's user interrupt waiting. Inline, two loads and one test. Apart
// from sim/interrupts.h because it reads the host's run-time switches,
// which the front ends do not see.
#pragma once

#include <csignal>

#include "sf_runtime.h"

namespace sim {

// Ctrl-C since the last clear.
extern volatile sig_atomic_t interrupt_requests;

inline bool interrupt_requested() { return (interrupt_requests | sf_switches.interrupt_requested) != 0; }

}  // namespace sim
