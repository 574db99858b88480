// Figures of a whole run for people: steps, records and bytes in and out,
// wall and processor time, steps per second, stops and interrupt polls.
// The clocks are read at the start and at the end only, so the run pays
// nothing per step.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include "sim/run.h"

namespace sim {

struct RunFigures {
  long steps = 0;
  RunCounts counts;
  double wall_seconds = 0, processor_seconds = 0;
  long stops = 0;            // the run's stops: a chart's error stop, a module error or a user interrupt
  long interrupt_polls = 0;  // the charts' interrupt polls during the run
  double steps_per_second() const { return wall_seconds > 0 ? static_cast<double>(steps) / wall_seconds : 0; }
};

class RunStats {
 public:
  // Starts the clocks and the poll count.
  RunStats();
  RunFigures figures(const Run& run, const RunOutcome& outcome) const;

 private:
  std::chrono::steady_clock::time_point wall_start_;
  std::clock_t processor_start_;
  long polls_start_;
};

// The figures as lines of "name  value", for stderr.
std::string stats_text(const RunFigures& figures);

}  // namespace sim
