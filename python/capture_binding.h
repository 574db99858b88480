// brimlow.decode: a capture of the link decoded by sim's decode_capture,
// the frames gathered in C++ as records of brimlow.FRAME_DTYPE.
#pragma once

#include <pybind11/pybind11.h>

namespace brimlow_python {

void bind_capture(pybind11::module_& m);

}  // namespace brimlow_python
