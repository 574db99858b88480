#include "sim/interrupt_scope.h"

#include <atomic>

#include "host/runtime/runtime_state.h"

namespace sim {

namespace {

volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t stop_at_poll = 0;
std::atomic<bool> active{false};

void on_interrupt(int) {
  if (stop_signal || stop_at_poll) host::request_user_interrupt();
  stop_signal = 1;
}

}  // namespace

InterruptScope::InterruptScope(InterruptMode mode) {
  stop_signal = 0;
  stop_at_poll = mode == InterruptMode::at_next_poll;
  host::clear_user_interrupt();
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_);
  active = true;
}

InterruptScope::~InterruptScope() {
  active = false;
  sigaction(SIGINT, &previous_, nullptr);
  stop_signal = 0;
  host::clear_user_interrupt();  // one that no poll took must not stop a later step
}

bool stop_requested() { return stop_signal != 0; }
bool interrupt_scope_active() { return active; }

}  // namespace sim
