// The extension brimlow._brimlow: sim's blocks, models, commands, charts and
// decoders for the pure-Python package beside it.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "python/block_binding.h"
#include "python/capture_binding.h"
#include "python/errors.h"
#include "python/host_lock.h"
#include "python/loaded_module.h"
#include "python/model_binding.h"
#include "python/ports.h"
#include "python/sensor_binding.h"
#include "python/values.h"
#include "sim/chart_catalog.h"
#include "sim/chart_description.h"
#include "sim/command_values.h"
#include "sim/interrupt_scope.h"
#include "sim/live_values.h"
#include "sim/snapshot_contents.h"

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
  return answer ? to_python(*answer) : py::none();
}

py::tuple snapshot_file_chart(const std::string& path) {
  HostLock lock;
  sim::SnapshotContents c = sim::read_snapshot_contents(path);
  return py::make_tuple(c.machine, c.chart);
}

}  // namespace

}  // namespace brimlow_python

PYBIND11_MODULE(_brimlow, m) {
  using namespace brimlow_python;
  m.doc() = "The compiled charts, their engine and their decoders (the pure-Python package brimlow is the API)";
  register_errors();
  bind_block(m);
  bind_models(m);
  bind_capture(m);
  bind_sensor(m);
  m.def("_charts", &charts);
  m.def("_port_dtypes", &port_dtypes);
  m.def("_query", &query);
  m.def("_snapshot_file_chart", &snapshot_file_chart, py::arg("path"));
  m.def("_live_values", [] {
    HostLock lock;
    return sim::live_array_values();
  });
  m.def("_module_path", [] { return loaded_module().path(); });
  m.def("_interrupts_installed", &sim::interrupt_scope_active);
}
