// The cell sensor for brimlow.sense: its tower table, and its records
// decoded into the towers heard per step with the warning a step far
// outside the tower area gives.
#pragma once

#include <pybind11/pybind11.h>

namespace brimlow_python {

void bind_sensor(pybind11::module_& m);

}  // namespace brimlow_python
