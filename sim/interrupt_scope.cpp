/*
 * Saves the current SIGINT and SIGALRM actions, installs sim's and puts the saved ones back on
 * destruction.
 */
#include "sim/interrupt_scope.h"

#include <atomic>

#include "sim/interrupts.h"

namespace sim {

namespace {
std::atomic<bool> active{false};
}  // namespace

InterruptScope::InterruptScope() {
  sigaction(SIGINT, nullptr, &interrupt_);
  sigaction(SIGALRM, nullptr, &alarm_);
  clear_interrupt();
  install_interrupt_handler();
  active = true;
}

InterruptScope::~InterruptScope() {
  active = false;
  // Must precede the restoring below: an alarm still pending would otherwise reach the old SIGALRM
  // action.
  clear_interrupt();
  sigaction(SIGINT, &interrupt_, nullptr);
  sigaction(SIGALRM, &alarm_, nullptr);
}

bool interrupt_scope_active() { return active; }

}  // namespace sim
