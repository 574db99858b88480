// Ctrl-C for a front end that keeps a handler of its own (Python's): for
// the scope's life sim's handlers (sim/interrupts.h) take SIGINT and the
// alarm, so the first Ctrl-C ends a loop after the step in progress and a
// second one stops the chart at its next poll; the handlers installed
// before come back when the scope ends, with no request left behind.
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
  struct sigaction interrupt_ {}, alarm_ {};
};

// Whether a scope's handlers are installed now (for a test that signals a run).
bool interrupt_scope_active();

}  // namespace sim
