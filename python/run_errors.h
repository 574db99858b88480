// How a run of sim's ended, for the pure-Python part to raise: each error
// as (kind, text, where, block path, step).
#pragma once

#include <pybind11/pybind11.h>

#include "sim/run.h"

namespace brimlow_python {

// kind: "stopped", "usage", "data" or "interrupted"; step -1 when not in a step.
pybind11::list run_errors(const sim::RunOutcome& outcome);

}  // namespace brimlow_python
