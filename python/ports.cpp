/*
 * Describes sim's ports in Python's terms. bind_ports prepares what a step needs for its copies
 * once, so that no dtype has to be looked up per step; the other functions give plain names and
 * widths for display and lookup.
 */
#include "python/ports.h"

#include "python/values.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

// The buffer protocol's format character of one element, as numpy gives it.
char format_of(const py::dtype& d) { return py::str(d.attr("char")).cast<std::string>()[0]; }

}  // namespace

py::dtype port_dtype(DTypeId type) { return dtype_of(sim::class_name_of(type)); }

std::vector<PortBinding> bind_ports(const std::vector<sim::PortInfo>& ports) {
  std::vector<PortBinding> bound;
  for (const sim::PortInfo& p : ports) {
    py::dtype d = port_dtype(p.type);
    // The last field is true only for a double of width 1; a double port of width 3 is passed as
    // an array.
    bound.push_back({py::str(p.name), d, format_of(d), p.width, p.bytes(), p.type == SS_DOUBLE && p.width == 1});
  }
  return bound;
}

py::dict port_dtypes() {
  py::dict d;
  // Relies on the type ids running from 0 up to SS_TYPE_COUNT without gaps.
  for (int t = 0; t < SS_TYPE_COUNT; ++t) {
    auto type = static_cast<DTypeId>(t);
    d[py::str(sim::type_name(type))] = port_dtype(type).attr("name");
  }
  return d;
}

py::list port_list(const std::vector<sim::PortInfo>& ports) {
  py::list list;
  for (const sim::PortInfo& p : ports) list.append(py::make_tuple(p.name, port_dtype(p.type).attr("name"), p.width));
  return list;
}

}  // namespace brimlow_python
