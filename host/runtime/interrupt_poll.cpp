// The interrupt poll. A one-shot timer on the process's processor-time
// clock raises sf_switches.drawnow_due when 0.3 s of processor time have
// passed since the last "drawnow"; the poll reads the clock only then.
//
// The timer notifies on a thread of the C library's (SIGEV_THREAD), whose
// only work is an atomic store: no signal reaches the simulation's thread,
// so a blocking read there is never interrupted, and no state is shared
// with a signal handler. The flag starts raised, so the first poll makes
// the timer. Where no timer can be made, the flag stays raised and the
// clock is read every few thousand polls instead.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>

#include "host/runtime/runtime_state.h"
#include "sf_runtime.h"

namespace {

constexpr double kDrawnowSeconds = 0.3;
constexpr int kPollsPerClockRead = 4096;  // without a timer
constexpr long long kNanosecondsPerSecond = 1'000'000'000;

struct DrawnowTimer {
  timer_t id{};
  pid_t owner = 0;  // the process that made it; timers do not survive a fork
  bool unavailable = false;
};
DrawnowTimer drawnow_timer;
double last_drawnow = 0.0;  // processor seconds
int polls_until_clock = 0;

double processor_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void raise_drawnow_due(sigval) { __atomic_store_n(&sf_switches.drawnow_due, 1, __ATOMIC_RELAXED); }

bool timer_ready() {
  if (drawnow_timer.unavailable) return false;
  if (drawnow_timer.owner == getpid()) return true;
  sigevent notify{};
  notify.sigev_notify = SIGEV_THREAD;
  notify.sigev_notify_function = raise_drawnow_due;
  if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &notify, &drawnow_timer.id) != 0) {
    drawnow_timer.unavailable = true;
    return false;
  }
  drawnow_timer.owner = getpid();
  return true;
}

// The timer fires once, `seconds` of processor time from now.
void arm_timer(double seconds) {
  long long ns = std::max(1LL, static_cast<long long>(seconds * kNanosecondsPerSecond));
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(ns / kNanosecondsPerSecond);
  when.it_value.tv_nsec = static_cast<long>(ns % kNanosecondsPerSecond);
  timer_settime(drawnow_timer.id, 0, &when, nullptr);
}

// Whether the clock is to be read now: always after the timer fired; every
// few thousand polls without a timer.
bool clock_to_be_read() {
  if (timer_ready()) {
    __atomic_store_n(&sf_switches.drawnow_due, 0, __ATOMIC_RELAXED);  // before the clock, so no firing is lost
    return true;
  }
  if (--polls_until_clock > 0) return false;
  polls_until_clock = kPollsPerClockRead;
  return true;
}

}  // namespace

namespace host {
long interrupt_polls() { return sf_switches.polls; }
}  // namespace host

extern "C" void sf_interrupt_poll_slow(SimStruct*) {
  if (host::user_interrupt_pending()) {
    host::clear_user_interrupt();
    sf_error_stop("Simulation interrupted by the user.");
  }
  if (!__atomic_load_n(&sf_switches.drawnow_due, __ATOMIC_RELAXED) || !clock_to_be_read()) return;
  double now = processor_seconds();
  if (now < last_drawnow) last_drawnow = 0;  // a forked child's clock starts again
  double since = now - last_drawnow;
  bool due = since >= kDrawnowSeconds;
  if (due) last_drawnow = now;
  if (!drawnow_timer.unavailable) arm_timer(due ? kDrawnowSeconds : kDrawnowSeconds - since);
  if (due) sf_mex_call("drawnow", 0, nullptr, 0, nullptr);
}
