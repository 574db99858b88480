// Ctrl-C during a run. The first asks the run to end after the step in
// progress (a read waiting for input returns at once). A second one, or a
// step still running a second after the first, raises the host's user
// interrupt, which stops the chart at its next interrupt poll.
#pragma once

#include <csignal>

namespace sim {

// Installs the handlers of SIGINT and of the one-second alarm, without
// SA_RESTART, so that a blocked read returns.
void install_interrupt_handler();
// (Whether the user asked the run to end: sim/interrupt_request.h.)

// Forgets the request (and the host's interrupt, and a pending alarm).
void clear_interrupt();

// Whether a step is under way, as the alarm after the first Ctrl-C sees it.
extern volatile sig_atomic_t step_running;

// Marks the time a step runs, for the alarm after the first Ctrl-C: a
// store at either end, inline, since every step of a run pays it.
class StepRunning {
 public:
  StepRunning() { step_running = 1; }
  ~StepRunning() { step_running = 0; }
  StepRunning(const StepRunning&) = delete;
  StepRunning& operator=(const StepRunning&) = delete;
};

// How many interrupt polls the charts have made in this process (the host counts them).
long interrupt_polls();

}  // namespace sim
