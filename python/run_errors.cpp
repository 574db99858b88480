/*
 * Turns the errors in a run's outcome into plain tuples, in their order there. Nothing is raised
 * here, so the caller can return them together with the run's results.
 */
#include "python/run_errors.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

const char* kind_name(sim::RunFailure kind) {
  switch (kind) {
    case sim::RunFailure::stopped: return "stopped";
    case sim::RunFailure::usage: return "usage";
    case sim::RunFailure::interrupted: return "interrupted";
    // Kinds without a case of their own are reported as "data".
    default: return "data";
  }
}

}  // namespace

py::list run_errors(const sim::RunOutcome& outcome) {
  py::list errors;
  for (const sim::RunError& e : outcome.errors) errors.append(py::make_tuple(kind_name(e.kind), e.text, e.where, e.block, e.step));
  return errors;
}

}  // namespace brimlow_python
