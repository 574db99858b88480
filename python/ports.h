// A block's ports as Python sees them: name, numpy dtype, width.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <vector>

#include "sim/chart_catalog.h"

namespace brimlow_python {

// The numpy dtype of a port's type ("float64", "uint8", ...).
pybind11::dtype port_dtype(DTypeId type);

struct PortBinding {
  pybind11::str name;
  pybind11::dtype dtype;
  char format;  // the buffer protocol's format character of one element
  int width;
  size_t bytes;
  bool scalar_double;  // a single double: a Python float in and out
};

std::vector<PortBinding> bind_ports(const std::vector<sim::PortInfo>& ports);

// [(name, dtype, width), ...], as a block's inputs and outputs give them.
pybind11::list port_list(const std::vector<sim::PortInfo>& ports);

// {type as sim names it: numpy dtype name}
pybind11::dict port_dtypes();

}  // namespace brimlow_python
