// brimlow._brimlow.BlockCore: one block of a chart (sim/block_session.h)
// for the pure-Python Block: a step with Python values in and out, runs
// over raw input records, the state as named numpy values, snapshot files
// and the chart a snapshot file was saved from.
#pragma once

#include <pybind11/pybind11.h>

namespace brimlow_python {

void bind_block(pybind11::module_& m);

}  // namespace brimlow_python
