/*
 * Holds what the FMI 3 entry points share: a process-wide mutex, a check of the instance's phase,
 * and the answer to functions that are not supported. Refusals are thrown as CallError.
 */
#include "fmu/binary/fmi3_call.h"

namespace fmu {

namespace {

const char* phase_name(Phase p) {
  switch (p) {
    case Phase::instantiated: return "Instantiated";
    case Phase::initialisation: return "Initialization Mode";
    case Phase::stepping: return "Step Mode";
    case Phase::terminated: return "Terminated";
    case Phase::failed: return "an error state (after fmi3Error only fmi3SetFMUState, fmi3Reset and fmi3FreeInstance help)";
  }
  return "?";
}

}  // namespace

// A function-local static is made once, on first use, even when several threads arrive together.
std::mutex& host_lock() {
  static std::mutex lock;
  return lock;
}

// Returns quietly when the phase is listed. A call in Terminated that needs Step Mode throws "not
// allowed in Terminated; it is allowed in Step Mode".
void require_phase(const Instance& in, std::initializer_list<Phase> phases) {
  for (Phase p : phases)
    if (in.phase == p) return;
  std::string allowed;
  for (Phase p : phases) allowed += std::string(allowed.empty() ? "" : ", ") + phase_name(p);
  throw CallError(std::string("not allowed in ") + phase_name(in.phase) + "; it is allowed in " + allowed);
}

fmi3Status unsupported(fmi3Instance handle, const char* function, const char* why) {
  // Thrown inside guarded() so that the refusal is handled there like any other CallError.
  return guarded(handle, function, [&](Instance&) -> fmi3Status { throw CallError(std::string("not supported: ") + why); });
}

}  // namespace fmu
