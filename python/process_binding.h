// What the process holds, for the package's tests: the module loaded and
// where it was found, the host's array values alive now, and whether sim's
// Ctrl-C handlers are installed.
#pragma once

#include <pybind11/pybind11.h>

namespace brimlow_python {

void bind_process(pybind11::module_& m);

}  // namespace brimlow_python
