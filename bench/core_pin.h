// The benchmarks run on one core, so that a shared machine moves their
// figures less, while the programs they start run on every core the
// benchmarks were given, as a user runs them: a pipe's two processes side
// by side, not taking turns on one core.
#pragma once

namespace bench {

// Keeps the cores this process may use for the programs it starts, then
// moves it onto one of them: BENCH_CORE when set and allowed, else the last.
// Returns the core, or -1 when the process could not be moved.
int pin_to_one_core();

// While one lives, the calling thread may use every core it was given, so
// a program started meanwhile inherits them all.
class EveryCore {
 public:
  EveryCore();
  ~EveryCore();
  EveryCore(const EveryCore&) = delete;
  EveryCore& operator=(const EveryCore&) = delete;

 private:
  bool widened_ = false;
};

}  // namespace bench
