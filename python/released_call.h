// A long call into sim from Python: Python's lock given back for the call's
// life, so other Python threads run meanwhile, and, when the caller asks,
// Ctrl-C taken by sim's handlers (sim/interrupt_scope.h). The work must
// touch no Python object.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>

#include "sim/interrupt_scope.h"

namespace brimlow_python {

template <class Work>
auto released_call(bool interruptible, Work work) {
  pybind11::gil_scoped_release running;
  std::optional<sim::InterruptScope> interrupts;
  if (interruptible) interrupts.emplace();
  return work();
}

}  // namespace brimlow_python
