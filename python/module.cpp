// The extension brimlow._brimlow: sim's blocks, models, commands, charts and
// decoders for the pure-Python package beside it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "python/block_binding.h"
#include "python/capture_binding.h"
#include "python/errors.h"
#include "python/host_lock.h"
#include "python/loaded_module.h"
#include "python/model_binding.h"
#include "python/ports.h"
#include "python/values.h"
#include "sim/chart_catalog.h"
#include "sim/chart_description.h"
#include "sim/command_values.h"
#include "sim/decoders/sensor_records.h"
#include "sim/decoders/sensor_table.h"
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

// [(row, cell identifier, latitude, longitude, altitude), ...]
py::list towers() {
  py::list list;
  for (const auto& t : sim::describe_towers())
    list.append(py::make_tuple(t["row"].get<int>(), t["cell_id"].get<double>(), t["latitude"].get<double>(),
                               t["longitude"].get<double>(), t["altitude"].get<double>()));
  return list;
}

// (heard, cell identifiers, timing advances, ranges) per step of the
// sensor's input and output records, NaN in the slots not heard, and what
// to tell of the first step far outside the tower area (or None).
py::tuple decode_sensor(const py::bytes& inputs, const py::bytes& outputs) {
  std::string_view in = inputs, out = outputs;
  size_t steps = out.size() / (2 * sim::kSensorSlots * sizeof(double));
  if (in.size() != steps * 3 * sizeof(double)) throw std::invalid_argument("the sensor's inputs and outputs differ in steps");
  std::vector<sim::SensorReading> readings =
      sim::decode_sensor_records(reinterpret_cast<const unsigned char*>(out.data()), steps);
  py::ssize_t n = static_cast<py::ssize_t>(steps), slots = sim::kSensorSlots;
  py::array_t<long> heard(n);
  py::array_t<double> ids({n, slots}), tas({n, slots}), ranges({n, slots});
  auto h = heard.mutable_unchecked<1>();
  auto id = ids.mutable_unchecked<2>(), ta = tas.mutable_unchecked<2>(), range = ranges.mutable_unchecked<2>();
  py::object warning = py::none();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (py::ssize_t k = 0; k < n; ++k) {
    const sim::SensorReading& r = readings[static_cast<size_t>(k)];
    h(k) = r.heard;
    for (py::ssize_t s = 0; s < slots; ++s) {
      const sim::TowerHeard* t = s < r.heard ? &r.towers[static_cast<size_t>(s)] : nullptr;
      id(k, s) = t ? t->cell_id : nan;
      ta(k, s) = t ? t->timing_advance : nan;
      range(k, s) = t ? sim::range_metres(t->timing_advance) : nan;
    }
    if (warning.is_none() && sim::far_outside_tower_area(r)) {
      double place[3];
      std::memcpy(place, in.data() + static_cast<size_t>(k) * sizeof place, sizeof place);
      warning = py::str(sim::far_from_towers_warning(k + 1, {place[0], place[1], place[2], r}));
    }
  }
  return py::make_tuple(heard, ids, tas, ranges, warning);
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
  m.def("_charts", &charts);
  m.def("_port_dtypes", &port_dtypes);
  m.def("_query", &query);
  m.def("_towers", &towers);
  m.def("_decode_sensor", &decode_sensor, py::arg("inputs"), py::arg("outputs"));
  m.def("_snapshot_file_chart", &snapshot_file_chart, py::arg("path"));
  m.def("_live_values", [] {
    HostLock lock;
    return sim::live_array_values();
  });
  m.def("_module_path", [] { return loaded_module().path(); });
  m.def("_interrupts_installed", &sim::interrupt_scope_active);
  m.attr("METRES_PER_TIMING_ADVANCE") = sim::kMetresPerTimingAdvance;
  m.attr("SENSOR_SLOTS") = sim::kSensorSlots;
}
