#include "sim/chart_catalog.h"

namespace sim {

namespace {

host::PortSpec port(DTypeId type, int width) { return {type, width, true}; }

SnapshotElement output(const std::string& name, mxClassID cls, size_t rows) { return {name, cls, rows, 1, false}; }
SnapshotElement persistent(const std::string& name, mxClassID cls, size_t rows) { return {name, cls, rows, 1, true}; }
SnapshotElement activity(const std::string& name) { return {name, mxUINT8_CLASS, 1, 1, false}; }

std::vector<ChartPorts> build() {
  std::vector<ChartPorts> charts;
  charts.push_back({"Brimlow", 5, "frame decoder", {"frameIn"}, {"", "frameOut"},
                    {port(SS_UINT8, 80)}, {port(SS_DOUBLE, 1), port(SS_DOUBLE, 10)},
                    {output("frameOut", mxDOUBLE_CLASS, 10), activity("is_active_c5_Brimlow")}});
  charts.push_back({"Brimlow", 6, "stream frame assembler", {"dataIn"}, {"", "frameOut"},
                    {port(SS_UINT8, 83)}, {port(SS_DOUBLE, 1), port(SS_UINT8, 80)},
                    {output("frameOut", mxUINT8_CLASS, 80), persistent("buffer", mxUINT8_CLASS, 200),
                     persistent("count", mxDOUBLE_CLASS, 1), persistent("countBuffer", mxDOUBLE_CLASS, 1),
                     persistent("countHeader", mxDOUBLE_CLASS, 1), persistent("frame", mxUINT8_CLASS, 80),
                     persistent("lastFrame", mxUINT8_CLASS, 80), activity("is_active_c6_Brimlow")}});
  charts.push_back({"Brimlow", 7, "value byte-order encoder", {"frameIn"}, {"", "frameOut"},
                    {port(SS_DOUBLE, 33)}, {port(SS_DOUBLE, 1), port(SS_DOUBLE, 33)},
                    {output("frameOut", mxDOUBLE_CLASS, 33), activity("is_active_c7_Brimlow")}});
  ChartPorts sensor{"Marrowfield", 2, "cellular position sensor", {"Lat", "Lon", "Alt"}, {""}, {}, {port(SS_DOUBLE, 1)},
                    {}};
  for (int i = 0; i < 3; ++i) sensor.inputs.push_back(port(SS_DOUBLE, 1));
  for (const char* kind : {"CellID", "TA"}) {
    for (int k = 1; k <= 7; ++k) {
      sensor.output_names.push_back(kind + std::to_string(k));
      sensor.outputs.push_back(port(SS_DOUBLE, 1));
      sensor.snapshot.push_back(output(kind + std::to_string(k), mxDOUBLE_CLASS, 1));
    }
  }
  for (const auto& [name, rows] : std::vector<std::pair<const char*, size_t>>{
           {"method", 1}, {"method", 1}, {"state", 1}, {"state", 625}, {"state", 2}, {"state", 2}})
    sensor.snapshot.push_back(persistent(name, mxUINT32_CLASS, rows));
  sensor.snapshot.push_back(activity("is_active_c2_Marrowfield"));
  charts.push_back(sensor);
  return charts;
}

}  // namespace

const std::vector<ChartPorts>& known_charts() {
  static const std::vector<ChartPorts> charts = build();
  return charts;
}

std::optional<ChartPorts> chart_ports(const std::string& machine, int chart) {
  for (const ChartPorts& c : known_charts()) {
    if (c.machine == machine && c.chart == chart) return c;
  }
  return std::nullopt;
}

}  // namespace sim
