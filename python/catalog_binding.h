// What the module holds and its command road, for brimlow.charts and
// brimlow.query: each chart described, the ports' numpy dtypes, and a
// command asked with Python values.
#pragma once

#include <pybind11/pybind11.h>

namespace brimlow_python {

void bind_catalog(pybind11::module_& m);

}  // namespace brimlow_python
