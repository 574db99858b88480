// One step's port values between Python and a block's port buffers: a
// float for a port of one double, else anything that gives the port's
// elements (a numpy array, bytes, a list) in a type that converts to the
// port's without loss.
#pragma once

#include <pybind11/pybind11.h>

#include "python/ports.h"

namespace brimlow_python {

// Throws TypeError for a type that does not convert safely, ValueError for
// the wrong number of elements.
void write_port(const PortBinding& port, pybind11::handle value, void* buffer);

// A new float, or a new 1-D numpy array of the port's dtype holding a copy.
pybind11::object read_port(const PortBinding& port, const void* buffer);

}  // namespace brimlow_python
