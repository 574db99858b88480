// The interrupt poll. Processor time is read only every few thousand polls,
// since a poll runs at every scan position of a step.
#include <ctime>

#include "host/functions/named_functions.h"
#include "mex_services.h"
#include "host/runtime/runtime_state.h"
#include "sf_runtime.h"

namespace {
constexpr int kPollsPerClockRead = 4096;
constexpr double kDrawnowSeconds = 0.3;
double last_drawnow = 0.0;

double processor_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
}  // namespace

extern "C" void sf_interrupt_poll_slow(SimStruct*) {
  if (host::user_interrupt_pending()) {
    host::clear_user_interrupt();
    sf_error_stop("Simulation interrupted by the user.");
  }
  if (sf_switches.polls_until_clock > 0) return;
  sf_switches.polls_until_clock = kPollsPerClockRead;
  double now = processor_seconds();
  if (now - last_drawnow < kDrawnowSeconds) return;
  last_drawnow = now;
  sf_mex_call("drawnow", 0, nullptr, 0, nullptr);
}
