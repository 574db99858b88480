// Model files (sim/model_file.h) and record files from Python: the run's
// loop in C++, its sinks without a file handed back as raw records.
#pragma once

#include <pybind11/pybind11.h>

namespace brimlow_python {

void bind_models(pybind11::module_& m);

}  // namespace brimlow_python
