// Ctrl-C while a front end steps blocks in a loop of its own. For the
// scope's life the first SIGINT asks the loop to stop after the step in
// progress, so every step is whole and a run can go on exactly; a second
// one raises the host's user interrupt, which stops the chart at its next
// poll. Around a loop that does not ask (a whole run of sim's), every
// SIGINT raises the user interrupt at once. The handler installed before
// comes back when the scope ends.
#pragma once

#include <csignal>

namespace sim {

enum class InterruptMode {
  after_step,    // the loop asks stop_requested() between steps
  at_next_poll,  // the chart's next poll stops the step
};

class InterruptScope {
 public:
  explicit InterruptScope(InterruptMode mode = InterruptMode::after_step);
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  struct sigaction previous_ {};
};

// Whether a SIGINT came during the current scope.
bool stop_requested();
// Whether a scope's handler is installed now (for a test that signals a run).
bool interrupt_scope_active();

}  // namespace sim
