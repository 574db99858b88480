/*
 * Two signal handlers share a press counter and the step flag, and both can raise the host's
 * interrupt.
 */
#include "sim/interrupt_request.h"
#include "sim/interrupts.h"

#include <unistd.h>

#include <csignal>

#include "host/runtime/runtime_state.h"

namespace sim {

namespace {

constexpr unsigned kSecondsBeforeForcing = 1;

void on_interrupt(int) {
  int before = interrupt_requests;
  interrupt_requests = before + 1;
  // The first press finds 0 and starts the alarm; the second finds 1 and goes to the host at once.
  if (before > 0) host::request_user_interrupt();
  else alarm(kSecondsBeforeForcing);
}

void on_alarm(int) {
  if (step_running) host::request_user_interrupt();
}

void handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

}  // namespace

volatile sig_atomic_t interrupt_requests = 0;
volatile sig_atomic_t step_running = 0;

void install_interrupt_handler() {
  handle(SIGINT, on_interrupt);
  handle(SIGALRM, on_alarm);
}

void clear_interrupt() {
  // The alarm is cancelled first, so that it cannot fire after the host's request is cleared and
  // raise it again.
  alarm(0);
  interrupt_requests = 0;
  host::clear_user_interrupt();
}

long interrupt_polls() { return host::interrupt_polls(); }

}  // namespace sim
