// Step mode: a communication step of k sample times is k output steps of
// every block, with the inputs set before it held.
#include <cmath>

#include "fmu/binary/fmi3_call.h"
#include "fmu/fmi3_functions.h"
#include "sim/runtime_checks.h"

using fmu::Instance;
using fmu::Phase;

namespace {

// How near a step size or a time must come to a whole number of sample times.
constexpr double kRelativeTolerance = 1e-9;
// More output steps than a double counts exactly are not a step size.
constexpr double kMostSteps = 1e15;

long whole_steps(double step_size, double sample_time) {
  double k = std::round(step_size / sample_time);
  if (!(step_size > 0) || !(k >= 1) || k > kMostSteps ||
      std::fabs(step_size - k * sample_time) > kRelativeTolerance * step_size)
    throw fmu::CallError("the communication step size " + fmu::exact_number(step_size) +
                         " is not a whole multiple of the sample time " + fmu::exact_number(sample_time));
  return static_cast<long>(k);
}

void check_point(const Instance& in, double point) {
  double t = fmu::time_of(in);
  if (!(std::fabs(point - t) <= kRelativeTolerance * std::max(std::fabs(t), in.unit.model.sample_time)))
    throw fmu::CallError("the communication point " + fmu::exact_number(point) + " is not the unit's time " +
                         fmu::exact_number(t));
}

template <class T>
void put(T* where, T value) {
  if (where) *where = value;
}

}  // namespace

extern "C" {

fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                      fmi3Float64 communicationStepSize, fmi3Boolean, fmi3Boolean* eventHandlingNeeded,
                      fmi3Boolean* terminateSimulation, fmi3Boolean* earlyReturn, fmi3Float64* lastSuccessfulTime) {
  put(eventHandlingNeeded, false);
  put(terminateSimulation, false);
  put(earlyReturn, false);
  return fmu::guarded(instance, "fmi3DoStep", [&](Instance& in) {
    put(lastSuccessfulTime, fmu::time_of(in));
    fmu::require_phase(in, {Phase::stepping});
    long k = whole_steps(communicationStepSize, in.unit.model.sample_time);
    check_point(in, currentCommunicationPoint);
    sim::set_runtime_checks(in.unit.model.checks);
    for (long i = 0; i < k; ++i) {
      in.run->step();
      ++in.steps;
      put(lastSuccessfulTime, fmu::time_of(in));
    }
    return fmi3OK;
  });
}

fmi3Status fmi3EnterStepMode(fmi3Instance instance) {
  return fmu::unsupported(instance, "fmi3EnterStepMode",
                          "the unit has no event mode; it is in step mode from fmi3ExitInitializationMode on");
}

}  // extern "C"
