/*
 * Converts between sim::ArrayValue and Python objects in both directions. One table pairs the
 * numeric and logical class names with numpy dtype names, and both directions look it up, so such
 * a class survives a round trip. Nested values recurse: struct fields and cells go through
 * to_python again, dict values and sequence items through from_python. Numeric bytes are held in
 * column order, so an array from numpy is brought into that layout before its bytes are copied.
 */
#include "python/values.h"

#include <pybind11/numpy.h>

#include <cstring>
#include <utility>

namespace py = pybind11;

namespace brimlow_python {

namespace {

const std::pair<const char*, const char*> kClassDtypes[] = {
    {"double", "float64"}, {"single", "float32"}, {"logical", "bool"},  {"int8", "int8"},
    {"uint8", "uint8"},    {"int16", "int16"},    {"uint16", "uint16"}, {"int32", "int32"},
    {"uint32", "uint32"},  {"int64", "int64"},    {"uint64", "uint64"},
};

// Dtypes outside the table, such as complex128 or object, end in the TypeError; this is what
// limits the arrays that from_python takes.
std::string class_of(const py::dtype& d) {
  std::string dtype = py::str(d.attr("name"));
  for (const auto& [cls, name] : kClassDtypes)
    if (dtype == name) return cls;
  throw py::type_error("a value of dtype " + dtype + " has no class of the module's");
}

py::array numeric_array(const sim::ArrayValue& v, const std::vector<size_t>& shape) {
  py::dtype d = dtype_of(v.cls);
  // The strides grow from the first dimension: a 2x3 double gets 8 and 16 bytes. Without them
  // numpy would read the data row by row and mix up the elements.
  std::vector<py::ssize_t> dims(shape.begin(), shape.end()), strides;
  py::ssize_t stride = d.itemsize();
  for (py::ssize_t n : dims) {
    strides.push_back(stride);
    stride *= n;
  }
  return py::array(d, dims, strides, v.data.data());  // copies: no base
}

// Items lie element by element: with two fields, field 0 of element 1 is items[2]. A single
// element comes back as a bare dict, a count of zero as an empty list.
py::object struct_to_python(const sim::ArrayValue& v, py::object (*convert)(const sim::ArrayValue&)) {
  py::list elements;
  size_t nf = v.fields.size();
  for (size_t i = 0; i < v.count(); ++i) {
    py::dict e;
    for (size_t f = 0; f < nf; ++f) e[py::str(v.fields[f])] = convert(v.items[i * nf + f]);
    elements.append(e);
  }
  if (v.count() == 1) return elements[0];
  return elements;
}

sim::ArrayValue scalar(const char* cls, const void* bytes, size_t n) {
  sim::ArrayValue v;
  v.cls = cls;
  v.dims = {1, 1};
  v.data.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + n);
  return v;
}

sim::ArrayValue from_sequence(py::handle h) {
  sim::ArrayValue v;
  v.cls = "cell";
  for (py::handle item : h) v.items.push_back(from_python(item));
  v.dims = {1, v.items.size()};
  return v;
}

sim::ArrayValue from_dict(py::handle h) {
  sim::ArrayValue v;
  v.cls = "struct";
  v.dims = {1, 1};
  for (auto [key, value] : py::reinterpret_borrow<py::dict>(h)) {
    // Checked before either push, so fields and items stay in step, one item per field.
    if (!py::isinstance<py::str>(key)) throw py::type_error("a struct's field names must be str");
    v.fields.push_back(key.cast<std::string>());
    v.items.push_back(from_python(value));
  }
  return v;
}

// A str as a char row (0x0 when empty).
sim::ArrayValue from_text(py::handle h) {
  sim::ArrayValue v;
  v.cls = "char";
  v.text = h.cast<std::string>();
  v.dims = {v.text.empty() ? 0u : 1u, v.text.size()};
  return v;
}

// bytes or a bytearray as a uint8 row.
sim::ArrayValue from_bytes(py::handle h) {
  // PyBytes_FromObject returns a new reference, so it is stolen here; borrowing it would leak the
  // copy.
  std::string s = py::isinstance<py::bytes>(h) ? h.cast<std::string>()
                                               : py::reinterpret_steal<py::bytes>(PyBytes_FromObject(h.ptr())).cast<std::string>();
  sim::ArrayValue v;
  v.cls = "uint8";
  v.dims = {1, s.size()};
  v.data.assign(s.begin(), s.end());
  return v;
}

sim::ArrayValue from_array(py::handle h) {
  py::module_ np = py::module_::import("numpy");
  py::array a = np.attr("asarray")(h);
  sim::ArrayValue v;
  v.cls = class_of(a.dtype());
  // The dtype name leaves out byte order, so a big-endian float64 passes class_of; this step swaps
  // it to native order and also makes the data contiguous, which the plain copy of nbytes below
  // relies on.
  a = np.attr("asfortranarray")(a, a.dtype().attr("newbyteorder")("="));
  if (a.ndim() == 0) v.dims = {1, 1};
  else if (a.ndim() == 1) v.dims = {1, static_cast<size_t>(a.shape(0))};
  else v.dims.assign(a.shape(), a.shape() + a.ndim());
  const auto* p = static_cast<const unsigned char*>(a.data());
  v.data.assign(p, p + a.nbytes());
  return v;
}

}  // namespace

py::dtype dtype_of(const std::string& cls) {
  for (const auto& [c, name] : kClassDtypes)
    if (cls == c) return py::dtype(name);
  throw py::type_error("the class " + cls + " has no numpy dtype");
}

py::object to_python(const sim::ArrayValue& v) {
  if (v.cls == "char") return py::str(v.text);
  if (v.cls == "struct") return struct_to_python(v, &to_python);
  if (v.cls == "cell") {
    py::list cells;
    for (const sim::ArrayValue& c : v.items) cells.append(to_python(c));
    return cells;
  }
  return numeric_array(v, v.dims);
}

py::object state_value_to_python(const sim::ArrayValue& v) {
  if (sim::element_bytes(v.cls) == 0) return to_python(v);
  // The dimensions are dropped: a 2x3 value becomes six elements, column by column.
  py::array a = numeric_array(v, {v.count()});
  if (v.count() == 1) return a[py::int_(0)];
  return a;
}

sim::ArrayValue from_python(py::handle h) {
  if (h.is_none()) return sim::ArrayValue{};
  if (py::isinstance<py::str>(h)) return from_text(h);
  // Must come before the int test, because Python's bool is a subclass of int and True would
  // otherwise become a double.
  if (py::isinstance<py::bool_>(h)) {
    bool b = h.cast<bool>();
    return scalar("logical", &b, 1);
  }
  // Python ints become doubles too, so one beyond 2^53 can lose its last digits. A numpy float32
  // scalar is no Python float and reaches from_array, where it stays single.
  if (py::isinstance<py::int_>(h) || py::isinstance<py::float_>(h)) {
    double d = h.cast<double>();
    return scalar("double", &d, sizeof d);
  }
  if (py::isinstance<py::dict>(h)) return from_dict(h);
  if (py::isinstance<py::list>(h) || py::isinstance<py::tuple>(h)) return from_sequence(h);
  if (py::isinstance<py::bytes>(h) || py::isinstance<py::bytearray>(h)) return from_bytes(h);
  return from_array(h);
}

}  // namespace brimlow_python
