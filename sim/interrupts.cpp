#include "sim/interrupts.h"

#include <csignal>

#include "host/runtime/runtime_state.h"

namespace sim {

namespace {
void on_interrupt(int) { host::request_user_interrupt(); }
}  // namespace

void install_interrupt_handler() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

bool interrupt_requested() { return host::user_interrupt_pending(); }
void clear_interrupt() { host::clear_user_interrupt(); }

}  // namespace sim
