#include "python/sensor_binding.h"

#include <pybind11/numpy.h>

#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "sim/chart_description.h"
#include "sim/decoders/sensor_records.h"
#include "sim/decoders/sensor_warning.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

// [(row, cell identifier, latitude, longitude, altitude), ...]
py::list towers() {
  py::list list;
  for (const auto& t : sim::describe_towers())
    list.append(py::make_tuple(t["row"].get<int>(), t["cell_id"].get<double>(), t["latitude"].get<double>(),
                               t["longitude"].get<double>(), t["altitude"].get<double>()));
  return list;
}

// Per step how many towers were heard and per slot a tower's cell
// identifier, timing advance and range, NaN in the slots not heard.
struct HeardArrays {
  py::array_t<long> heard;
  py::array_t<double> ids, tas, ranges;
};

HeardArrays heard_arrays(const std::vector<sim::SensorStep>& steps) {
  py::ssize_t n = static_cast<py::ssize_t>(steps.size()), slots = sim::kSensorSlots;
  HeardArrays a{py::array_t<long>(n), py::array_t<double>({n, slots}), py::array_t<double>({n, slots}),
                py::array_t<double>({n, slots})};
  auto h = a.heard.mutable_unchecked<1>();
  auto id = a.ids.mutable_unchecked<2>(), ta = a.tas.mutable_unchecked<2>(), range = a.ranges.mutable_unchecked<2>();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (py::ssize_t k = 0; k < n; ++k) {
    const sim::SensorReading& r = steps[static_cast<size_t>(k)].reading;
    h(k) = r.heard;
    for (py::ssize_t s = 0; s < slots; ++s) {
      const sim::TowerHeard* t = s < r.heard ? &r.towers[static_cast<size_t>(s)] : nullptr;
      id(k, s) = t ? t->cell_id : nan;
      ta(k, s) = t ? t->timing_advance : nan;
      range(k, s) = t ? sim::range_metres(t->timing_advance) : nan;
    }
  }
  return a;
}

// What to tell of the first step far outside the tower area, or None.
py::object far_from_towers(const std::vector<sim::SensorStep>& steps) {
  sim::FarFromTowersOnce far;
  for (size_t k = 0; k < steps.size(); ++k)
    if (auto warning = far.after(static_cast<long>(k) + 1, steps[k])) return py::str(*warning);
  return py::none();
}

// (heard, cell identifiers, timing advances, ranges, warning) of the
// sensor's input and output records.
py::tuple decode_sensor(const py::bytes& inputs, const py::bytes& outputs) {
  std::string_view in = inputs, out = outputs;
  size_t steps = out.size() / sim::kSensorOutputBytes;
  if (in.size() != steps * sim::kSensorInputBytes) throw std::invalid_argument("the sensor's inputs and outputs differ in steps");
  std::vector<sim::SensorStep> decoded = sim::decode_sensor_records(
      reinterpret_cast<const unsigned char*>(in.data()), reinterpret_cast<const unsigned char*>(out.data()), steps);
  HeardArrays a = heard_arrays(decoded);
  return py::make_tuple(a.heard, a.ids, a.tas, a.ranges, far_from_towers(decoded));
}

}  // namespace

void bind_sensor(py::module_& m) {
  m.def("_towers", &towers);
  m.def("_decode_sensor", &decode_sensor, py::arg("inputs"), py::arg("outputs"));
  m.attr("METRES_PER_TIMING_ADVANCE") = sim::kMetresPerTimingAdvance;
  m.attr("SENSOR_SLOTS") = sim::kSensorSlots;
}

}  // namespace brimlow_python
