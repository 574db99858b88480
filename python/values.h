// Plain array values (sim/array_value.h) to and from Python: numeric and
// logical values as numpy arrays of their own class, texts as str, structs
// as dicts (a struct array as a list of them), cells as lists.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>

#include "sim/array_value.h"

namespace brimlow_python {

// The numpy dtype of a numeric or logical class ("double" -> "float64").
pybind11::dtype dtype_of(const std::string& cls);

// An array keeps its class and its size, column by column.
pybind11::object to_python(const sim::ArrayValue& v);
// An element of a block's state: a vector as a 1-D array, a single element
// as a numpy scalar.
pybind11::object state_value_to_python(const sim::ArrayValue& v);

// str, bool, int, float, None (empty), dict, list or tuple, bytes, or
// anything numpy takes as a numeric array (a 1-D array becomes a row);
// anything else is a TypeError.
sim::ArrayValue from_python(pybind11::handle h);

}  // namespace brimlow_python
