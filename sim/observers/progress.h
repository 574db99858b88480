// A run's progress on a terminal line, redrawn at most ten times a second:
// steps done, input bytes read (with the total and a percentage when the
// input's size is known), throughput, elapsed and remaining time. The clock
// is read only every so many steps, a number that adapts to the steps'
// speed, so a step costs a count and a test.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "sim/run.h"

namespace sim {

struct ProgressSettings {
  bool terminal = true;     // redraw one line in place; else write a line per update
  double delay_seconds = 0; // draw nothing until the run has lasted this long
};

class Progress {
 public:
  Progress(std::FILE* out, ProgressSettings settings);
  // Draws the run's progress from now on; the progress must outlive the run.
  void attach(Run& run);
  // The last line, when anything was drawn or the run lasted past the delay.
  void finish(const Run& run);

 private:
  using Clock = std::chrono::steady_clock;
  void after_step(const Run& run);
  void draw(const Run& run, Clock::time_point now);

  std::FILE* out_;
  ProgressSettings settings_;
  Clock::time_point start_, last_read_, last_draw_;
  long until_read_ = 1;   // steps left before the clock is read
  long stride_ = 1;       // steps between clock reads
  bool drawn_ = false;
};

// One progress line: "step 1200  99.6 kB of 830 kB (12%)  1.2 MB/s  elapsed 0:03  left 0:21".
std::string progress_line(long steps, const RunCounts& counts, double elapsed_seconds);

}  // namespace sim
