// The package's exceptions (brimlow/_errors.py), raised for what fails in
// sim: SimulationStopped, StateFileError, ModelError, UsageError, and Error
// for the rest.
#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <string>

namespace brimlow_python {

// A step that stopped, raised as SimulationStopped with the block's path
// and the step's number, 1 for the block's first (-1: not in a step).
struct StepStopped {
  std::string text, path;
  long step;
};

// Translates the exceptions of sim and of the binding for every call.
void register_errors();

// Sets Python's error for an exception caught outside pybind11's own calls.
void set_python_error(std::exception_ptr p);

// An instance of the package's exception class `name`, made with `args`.
pybind11::object package_error(const char* name, const pybind11::tuple& args);

}  // namespace brimlow_python
