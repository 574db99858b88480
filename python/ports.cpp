#include "python/ports.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

struct TypeNames {
  const char* dtype;
  char format;
};

// By DTypeId: double, single, int8, uint8, int16, uint16, int32, uint32, boolean.
const TypeNames kPortTypes[] = {{"float64", 'd'}, {"float32", 'f'}, {"int8", 'b'},   {"uint8", 'B'}, {"int16", 'h'},
                                {"uint16", 'H'},  {"int32", 'i'},   {"uint32", 'I'}, {"bool", '?'}};

const TypeNames& names_of(DTypeId type) {
  if (type < 0 || static_cast<size_t>(type) >= std::size(kPortTypes)) throw std::invalid_argument("a port of no known type");
  return kPortTypes[type];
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

py::list port_list(const std::vector<sim::PortInfo>& ports) {
  py::list list;
  for (const sim::PortInfo& p : ports) list.append(py::make_tuple(p.name, names_of(p.type).dtype, p.width));
  return list;
}

}  // namespace brimlow_python
