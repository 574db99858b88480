#include "python/ports.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

struct TypeNames {
  const char* type;  // as sim names it
  const char* dtype;
  char format;
};

const TypeNames kPortTypes[] = {{"double", "float64", 'd'}, {"single", "float32", 'f'}, {"int8", "int8", 'b'},
                                {"uint8", "uint8", 'B'},    {"int16", "int16", 'h'},     {"uint16", "uint16", 'H'},
                                {"int32", "int32", 'i'},    {"uint32", "uint32", 'I'},   {"boolean", "bool", '?'}};

const TypeNames& names_of(DTypeId type) {
  std::string name = sim::type_name(type);
  for (const TypeNames& t : kPortTypes)
    if (name == t.type) return t;
  throw std::invalid_argument("a port of no known type");
}

}  // namespace

py::dtype port_dtype(DTypeId type) { return py::dtype(names_of(type).dtype); }

std::vector<PortBinding> bind_ports(const std::vector<sim::PortInfo>& ports) {
  std::vector<PortBinding> bound;
  for (const sim::PortInfo& p : ports)
    bound.push_back({py::str(p.name), port_dtype(p.type), names_of(p.type).format, p.width, p.bytes(),
                     p.type == SS_DOUBLE && p.width == 1});
  return bound;
}

py::dict port_dtypes() {
  py::dict d;
  for (const TypeNames& t : kPortTypes) d[t.type] = t.dtype;
  return d;
}

py::list port_list(const std::vector<sim::PortInfo>& ports) {
  py::list list;
  for (const sim::PortInfo& p : ports) list.append(py::make_tuple(p.name, names_of(p.type).dtype, p.width));
  return list;
}

}  // namespace brimlow_python
