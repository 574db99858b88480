/*
 * Copies one step's values between Python objects and raw port buffers. Writing tries the cheapest
 * way first: a plain number, then a direct copy from a matching buffer, then numpy's conversion
 * with its checks. Reading makes a new object, so a result does not change when the port buffer is
 * overwritten later.
 */
#include "python/port_values.h"

#include <pybind11/numpy.h>

#include <cstring>

#include "python/buffer_view.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

// By the buffer protocol a null format means unsigned bytes. For a port of 'd', "d" and "<d"
// match; ">d" has another byte order and "dd" is more than one element, so both go through numpy.
bool native_format(const char* format, char element) {
  if (!format) return element == 'B';
  if (*format == '@' || *format == '=' || *format == '<') ++format;
  return format[0] == element && format[1] == '\0';
}

std::string dtype_text(const py::dtype& d) { return py::str(static_cast<const py::handle&>(d)); }

// Any value numpy takes, converted to the port's type when that loses nothing.
void write_converted(const PortBinding& port, py::handle value, void* buffer) {
  py::module_ np = py::module_::import("numpy");
  py::array a = np.attr("asarray")(value);
  std::string name = port.name.cast<std::string>();
  // "safe" lets int32 into a float64 port and refuses float64 for an int32 port.
  if (!np.attr("can_cast")(a.dtype(), port.dtype, "safe").cast<bool>())
    throw py::type_error("the input port '" + name + "' takes " + dtype_text(port.dtype) + " values, not " +
                         dtype_text(a.dtype()));
  // Only the total counts: a 2 by 3 array fits a port of width 6 and is copied row by row.
  if (a.size() != port.width)
    throw py::value_error("the input port '" + name + "' takes " + std::to_string(port.width) +
                          " values a step, not " + std::to_string(a.size()));
  py::array c = np.attr("ascontiguousarray")(a, port.dtype);
  std::memcpy(buffer, c.data(), port.bytes);
}

}  // namespace

void write_port(const PortBinding& port, py::handle value, void* buffer) {
  if (port.scalar_double && (PyFloat_Check(value.ptr()) || PyLong_Check(value.ptr()))) {
    double d = PyFloat_AsDouble(value.ptr());
    // -1.0 is also a valid input, so only a set error tells a failure, such as an int too large
    // for a double.
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    std::memcpy(buffer, &d, sizeof d);
    return;
  }
  {
    BufferView view(value, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT);
    if (view.ok() && native_format(view.format(), port.format) && view.bytes() == port.bytes) {
      std::memcpy(buffer, view.data(), port.bytes);
      return;
    }
    // The failed request left a Python error set; it must be gone before numpy is called.
    if (!view.ok()) PyErr_Clear();
  }
  write_converted(port, value, buffer);
}

py::object read_port(const PortBinding& port, const void* buffer) {
  if (port.scalar_double) {
    double d;
    std::memcpy(&d, buffer, sizeof d);
    return py::reinterpret_steal<py::object>(PyFloat_FromDouble(d));
  }
  auto& api = py::detail::npy_api::get();
  Py_intptr_t width = port.width;
  // A null data pointer makes numpy allocate the memory itself, uninitialised; the memcpy below
  // fills it.
  PyObject* a = api.PyArray_NewFromDescr_(api.PyArray_Type_, port.dtype.inc_ref().ptr(), 1, &width, nullptr, nullptr,
                                          0, nullptr);  // takes the descriptor's reference
  if (!a) throw py::error_already_set();
  std::memcpy(py::detail::array_proxy(a)->data, buffer, port.bytes);
  return py::reinterpret_steal<py::object>(a);
}

}  // namespace brimlow_python
