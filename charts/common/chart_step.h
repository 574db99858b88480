// What a chart body works with during one output step, and the hooks it
// reports through. Every hook is an inline wrapper that tests one host flag
// before it calls out, and every check compares inline and calls the host
// only to fail, so a step costs nothing extra when nobody listens.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "charts/common/chart_data.h"
#include "charts/common/simulation_time.h"
#include "truncate.h"
#include "sf_runtime.h"

namespace chart {

[[noreturn]] void refuse_work_vector(int index, int count);

struct Step {
  SimStruct* S;
  sf_numbers n;
  int position;    // the chart's position in its machine
  int32_t* event;  // work vector 0, currentEvent
  void* const* dwork = nullptr;  // every work vector's data, bound and checked once per step
  int dwork_count = 0;
  std::array<const void*, kMaxInputs> inputs{};  // each input port's signal, located once per step
  const void* derived = nullptr;  // the block's derived constants, when its chart has them
  void* const* outputs = nullptr;  // each output port's buffer, located once per step
  int output_count = 0;
  // What a body's quiet road last stored back of its counters, as their
  // bits, so that the next step can know them by one compare. Nothing is
  // taken from it unless the work vectors still hold these very bits; zero
  // bits (+0) are a whole number of every range, so a new record is sound.
  mutable std::array<uint64_t, 3> held_bits{};

  template <class T>
  T* work(int index) const {
    if (index < 0 || index >= dwork_count) refuse_work_vector(index, dwork_count);
    return static_cast<T*>(dwork[index]);
  }
  // A work vector of the chart's definition, after the step's binding check.
  template <class T>
  T* bound(int index) const { return static_cast<T*>(dwork[index]); }
  template <class T>
  const T* input(int port) const { return static_cast<const T*>(inputs[static_cast<size_t>(port)]); }
  // A port the block lacks goes to the host's accessor, which refuses it.
  template <class T>
  T* output(int port) const {
    if (port < 0 || port >= output_count) return static_cast<T*>(ssGetOutputPortSignal(S, port));
    return static_cast<T*>(outputs[port]);
  }
};

// Tags of the chart entry hook: 0 the gateway, 3 the body's entry, 999 its exit.
enum : int { kEntryGateway = 0, kEntryBody = 3, kExitBody = 999 };

inline void entry(const Step& s, int tag) {
  if (sf_debugger_listening()) sf_chart_entry_hook(&s.n, 0, tag, s.position, *s.event, current_time());
}

inline void line(const Step& s, int line) {
  if (sf_debugger_listening()) sf_line_hook(&s.n, 0, line, *s.event, current_time());
}

inline double data_change(const Step& s, int data, double value) {
  if (sf_debugger_listening()) sf_data_change_report(&s.n, data, value);
  return value;
}

// Coverage of script 0; each returns the outcome it reports.
inline int cover(const Step& s, int kind, int point, int outcome) {
  if (sf_coverage_recording()) sf_cov_hit(&s.n, kind, 0, point, outcome);
  return outcome;
}
inline bool decision(const Step& s, int point, bool outcome) { return cover(s, SF_COV_DECISION, point, outcome) != 0; }
inline bool condition(const Step& s, int point, bool outcome) { return cover(s, SF_COV_CONDITION, point, outcome) != 0; }

// Neither the debugger nor the coverage recorder listens.
inline bool unheard() { return !sf_debugger_listening() && !sf_coverage_recording(); }

// A step that began unheard: its hooks report nothing to the step's end, so
// a listener that the interrupt poll's slow road attaches hears from the
// next step on and sees every step whole. Checks, polls and ports are the
// step's own. A body written over either kind of step is one source for
// both roads.
struct QuietStep {
  const Step& step;
  operator const Step&() const { return step; }
};
inline void entry(const QuietStep&, int) {}
inline void line(const QuietStep&, int) {}
inline double data_change(const QuietStep&, int, double value) { return value; }
inline int cover(const QuietStep&, int, int, int outcome) { return outcome; }
inline bool decision(const QuietStep&, int, bool outcome) { return outcome; }
inline bool condition(const QuietStep&, int, bool outcome) { return outcome; }

// The integer check: the value truncated toward zero; a fraction (or a
// value that is not a number) is reported as "non_integer_error".
inline double integer(const Step& s, const char* expression, double v) {
  double t = host::truncate_toward_zero(v);
  if (!(t == v)) sf_integer_fail(&s.n, expression, v);
  return t;
}
// A whole number passes as it is, with nothing to report.
inline int32_t integer(const Step&, const char*, int32_t v) { return v; }

// The array bounds check, made safe: a position outside first..last stops
// with "Simulation stopped due to out of bounds error." whether or not the
// run-time's checks are on, so no access ever leaves its array.
[[noreturn]] void refuse_out_of_bounds();
inline int32_t index(const Step& s, const char* name, double position, int32_t first, int32_t last, int r1, int r2) {
  int32_t i = host::truncate_to_int32(position);
  if (i < first || i > last || std::isnan(position)) {
    sf_array_bounds_fail(&s.n, name, i, first, last, r1, r2);
    refuse_out_of_bounds();
  }
  return i;
}
// The same check of a position that is a whole number already.
inline int32_t index(const Step& s, const char* name, int32_t i, int32_t first, int32_t last, int r1, int r2) {
  if (i < first || i > last) {
    sf_array_bounds_fail(&s.n, name, i, first, last, r1, r2);
    refuse_out_of_bounds();
  }
  return i;
}

inline void size_equal(int32_t a, int32_t b) {
  if (a != b) sf_size_mismatch_fail(a, b);
}

// The loop range check of a for loop over start:step:end with count passes.
inline void loop_range(double start, double step, double end, int32_t count) {
  if (!emlrtForLoopVectorIsValidR2011b(start, step, end, 6, count)) sf_loop_range_fail(start, step, end);
}
// The same over whole numbers, which are finite: the step must not be zero
// and the steps must number fewer than 2^31 - 1.
inline void loop_range(int32_t start, int32_t step, int32_t end, int32_t count) {
  int64_t steps = step == 0 ? 0 : (int64_t{end} - start) / step;
  if (step == 0 || (steps < 0 ? -steps : steps) >= INT32_MAX) loop_range(double(start), double(step), double(end), count);
}

inline void poll(const Step& s) { sf_interrupt_poll(s.S); }

// The interrupt polls of one loop, counted in a register and handed to the
// run-time's count before the slow road and when the loop's scope ends (a
// stop included), so the count stays exact without a store per pass. In an
// unrolled loop each pass's count is a constant, and only the slow road
// changes what has been handed.
class LoopPolls {
 public:
  explicit LoopPolls(const Step& s) : S_(s.S) {}
  ~LoopPolls() { sf_switches.polls += passes_ - handed_; }
  LoopPolls(const LoopPolls&) = delete;
  LoopPolls& operator=(const LoopPolls&) = delete;
  // True when the poll took the slow road (which may change any switch).
  bool poll() {
    return poll([] {});
  }
  // The same, calling `before_slow()` before the slow road, whose drawnow
  // may look at anything.
  template <class BeforeSlow>
  bool poll(BeforeSlow before_slow) {
    ++passes_;
    if (sf_poll_due()) {
      sf_switches.polls += passes_ - handed_;
      handed_ = passes_;
      before_slow();
      sf_interrupt_poll_slow(S_);
      return true;
    }
    return false;
  }

 private:
  SimStruct* S_;
  long passes_ = 0;  // the loop's polls
  long handed_ = 0;  // those already in the run-time's count
};

}  // namespace chart
