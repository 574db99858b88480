/*
 * Turns C++ exceptions into Python errors. pybind11 runs the mapping for bound functions once it
 * is registered, and set_python_error runs the same mapping for exceptions caught elsewhere. The
 * package's own classes are looked up by name in brimlow._errors, so the Python side defines them
 * and C++ only makes instances.
 */
#include "python/errors.h"

#include <exception>
#include <stdexcept>

#include "sim/array_value.h"
#include "sim/block_session.h"
#include "sim/block_state.h"
#include "sim/engine.h"
#include "sim/model_check.h"
#include "sim/query.h"
#include "sim/records.h"
#include "sim/snapshot_file.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

// Sets Python's error and returns; no C++ exception is thrown.
void raise(const char* name, const py::tuple& args) {
  py::object e = package_error(name, args);
  PyErr_SetObject(e.get_type().ptr(), e.ptr());
}

void raise(const char* name, const std::exception& e) { raise(name, py::make_tuple(e.what())); }

// Handlers are tried in order, so the standard base classes come last. An exception that matches
// none of them leaves this function and goes on to pybind11's next translator.
void translate(std::exception_ptr p) {
  try {
    if (p) std::rethrow_exception(p);
  } catch (const py::builtin_exception&) {
    // pybind11's type_error and value_error derive from std::runtime_error; without this they
    // would end as the package's Error.
    throw;
  } catch (const StepStopped& e) {
    // A step of 3 is passed on as 3, and -1 becomes None.
    raise("SimulationStopped", py::make_tuple(e.text, e.path, e.step < 0 ? py::object(py::none()) : py::int_(e.step)));
  } catch (const sim::SimulationError& e) {
    raise("SimulationStopped", py::make_tuple(e.what(), e.where, py::none()));
  } catch (const sim::SnapshotFileError& e) {
    raise("StateFileError", e);
  } catch (const sim::StateError& e) {
    raise("StateFileError", e);
  } catch (const sim::ModelError& e) {
    raise("ModelError", e);
  } catch (const sim::ArrayValueError& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const std::logic_error& e) {  // a closed block, a bad query, a chart the module does not hold
    raise("UsageError", e);
  } catch (const std::runtime_error& e) {  // records and files, a module that cannot be loaded
    raise("Error", e);
  }
}

}  // namespace

py::object package_error(const char* name, const py::tuple& args) {
  // Imported once; the released reference is never dropped, so nothing touches Python when statics
  // are destroyed at exit.
  static py::handle errors = py::module_::import("brimlow._errors").release();
  return errors.attr(name)(*args);
}

void register_errors() { py::register_exception_translator(&translate); }

void set_python_error(std::exception_ptr p) {
  try {
    translate(p);
  } catch (...) {
    try {
      // What translate let through, such as a py::type_error, gets pybind11's standard
      // translation.
      py::detail::translate_exception(std::current_exception());
    } catch (...) {
      PyErr_SetString(PyExc_SystemError, "brimlow: an exception of no known kind");
    }
  }
}

}  // namespace brimlow_python
