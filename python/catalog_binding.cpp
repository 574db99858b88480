/*
 * Hands Python the known charts, the port types and a way to ask the module a command. A query's
 * arguments become sim values, the module is asked under the host lock, and the answer goes back
 * as a Python object.
 */
#include "python/catalog_binding.h"

#include <optional>
#include <vector>

#include "python/host_lock.h"
#include "python/loaded_module.h"
#include "python/ports.h"
#include "python/values.h"
#include "sim/chart_catalog.h"
#include "sim/chart_description.h"
#include "sim/command_values.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

// Each chart as `brimlow info --json` describes it, as JSON text.
py::list charts() {
  py::list list;
  for (const sim::ChartInfo& c : sim::known_charts()) list.append(sim::describe_chart(c).dump());
  return list;
}

py::object query(const py::args& args) {
  std::vector<sim::ArrayValue> values;
  for (py::handle a : args) values.push_back(from_python(a));
  HostLock lock;
  std::optional<sim::ArrayValue> answer = sim::ask_module(loaded_module(), values);
  // Converted while the lock is still held; a command without an answer gives None.
  return answer ? to_python(*answer) : py::none();
}

}  // namespace

void bind_catalog(py::module_& m) {
  m.def("_charts", &charts);
  m.def("_port_dtypes", &port_dtypes);
  m.def("_query", &query);
}

}  // namespace brimlow_python
