// The run-time's checks. The charts compare inline and call these only for
// a failing value; each reports what failed and, where the check stops,
// ends the step with the run-time's text.
#include <cmath>
#include <cstdio>

#include "host/runtime/runtime_state.h"
#include "sf_runtime.h"

namespace {

bool machine_registered(uint32_t number) {
  for (const auto& m : host::runtime().machines) {
    if (m.number == number) return true;
  }
  return false;
}

}  // namespace

extern "C" {

bool sf_checks_active(const sf_numbers* n) {
  return host::runtime().checks_on && n && machine_registered(n->machine);
}

bool sf_debug_machine_registered(uint32_t machine) { return machine_registered(machine); }

void sf_array_bounds_fail(const sf_numbers* n, const char* name, int32_t index, int32_t first, int32_t last,
                          int r1, int r2) {
  if (!sf_checks_active(n)) return;
  char text[512];
  std::snprintf(text, sizeof text, "Index %d is out of bounds for \"%s\" (%d..%d; %d, %d).", index,
                name ? name : "", first, last, r1, r2);
  host::add_report("out_of_bounds_error", text);
  sf_error_stop("Simulation stopped due to out of bounds error.");
}

void sf_integer_fail(const sf_numbers* n, const char* expression, double value) {
  if (!sf_checks_active(n)) return;
  char text[512];
  std::snprintf(text, sizeof text, "%s = %.17g is not a whole number.", expression ? expression : "", value);
  host::add_report("non_integer_error", text);
}

void sf_size_mismatch_fail(int32_t a, int32_t b) {
  char text[128];
  std::snprintf(text, sizeof text, "%d ~= %d", a, b);
  host::add_report("size_mismatch_error", text);
  sf_error_stop("Simulation stopped due to size mismatch error: %d ~= %d.", a, b);
}

void sf_loop_range_fail(double start, double step, double end) {
  char text[256];
  std::snprintf(text, sizeof text, "%g:%g:%g", start, step, end);
  host::add_report("loop_range_error", text);
  sf_error_stop("Cannot determine the exact number of iterations for a loop with range %g:%g:%g.", start, step, end);
}

void sf_divide_by_zero_report(const sf_numbers*) {
  host::add_report("divide_by_zero_error", "");
  // No debugger here answers to carry on past a division by zero.
  sf_error_stop("Simulation stopped due to divide by zero error.");
}

}  // extern "C"
