/*
 * Measures a run by difference: the constructor notes the wall clock, the processor clock and the
 * poll counter, and figures() subtracts those from their present values and adds the run's own
 * counts. The object must therefore be made before the run starts. stats_text() lays the result
 * out as text.
 */
#include "sim/observers/run_stats.h"

#include <cstdio>

#include "sim/interrupts.h"

namespace sim {

RunStats::RunStats()
    : wall_start_(std::chrono::steady_clock::now()), processor_start_(std::clock()), polls_start_(interrupt_polls()) {}

RunFigures RunStats::figures(const Run& run, const RunOutcome& outcome) const {
  RunFigures f;
  f.steps = outcome.steps;
  f.counts = run.counts();
  f.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start_).count();
  // std::clock covers the whole process, so with several threads busy this can exceed the wall
  // time.
  f.processor_seconds = static_cast<double>(std::clock() - processor_start_) / CLOCKS_PER_SEC;
  // Each error of one of these three kinds adds 1; other kinds are not counted as stops.
  for (const RunError& e : outcome.errors)
    f.stops += e.kind == RunFailure::stopped || e.kind == RunFailure::usage || e.kind == RunFailure::interrupted;
  f.interrupt_polls = interrupt_polls() - polls_start_;
  return f;
}

std::string stats_text(const RunFigures& f) {
  // %llu needs exactly unsigned long long, which uint64_t need not be.
  auto u = [](uint64_t v) { return static_cast<unsigned long long>(v); };
  char text[1024];
  std::snprintf(text, sizeof text,
                "steps             %ld\n"
                "records in        %llu (%llu bytes)\n"
                "records out       %llu (%llu bytes)\n"
                "wall time         %.6f s\n"
                "processor time    %.6f s\n"
                "steps per second  %.0f\n"
                "stops             %ld\n"
                "interrupt polls   %ld\n",
                f.steps, u(f.counts.records_in), u(f.counts.bytes_in), u(f.counts.records_out), u(f.counts.bytes_out),
                f.wall_seconds, f.processor_seconds,
                f.steps_per_second(), f.stops, f.interrupt_polls);
  return text;
}

}  // namespace sim
