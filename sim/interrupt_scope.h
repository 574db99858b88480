// Ctrl-C while a front end steps blocks in a loop of its own. For the
// scope's life the first SIGINT asks the loop to stop after the step in
// progress, so every step is whole and a run can go on exactly; a second
// one raises the host's user interrupt, which stops the chart at its next
// poll. The handler installed before comes back when the scope ends.
#pragma once

#include <csignal>

namespace sim {

class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  struct sigaction previous_ {};
};

// Whether a SIGINT came during the current scope.
bool stop_requested();

}  // namespace sim
