// Ctrl-C during a run. The first asks the run to end after the step in
// progress (a read waiting for input returns at once). A second one, or a
// step still running a second after the first, raises the host's user
// interrupt, which stops the chart at its next interrupt poll.
#pragma once

namespace sim {

// Installs the handlers of SIGINT and of the one-second alarm, without
// SA_RESTART, so that a blocked read returns.
void install_interrupt_handler();
// Whether the user asked the run to end.
bool interrupt_requested();
// Forgets the request (and the host's interrupt, and a pending alarm).
void clear_interrupt();

// Marks the time a step runs, for the alarm after the first Ctrl-C.
class StepRunning {
 public:
  StepRunning();
  ~StepRunning();
  StepRunning(const StepRunning&) = delete;
  StepRunning& operator=(const StepRunning&) = delete;
};

// How many interrupt polls the charts have made in this process (the host counts them).
long interrupt_polls();

}  // namespace sim
