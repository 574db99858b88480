#include "sim/chart_catalog.h"

namespace sim {

namespace {

host::PortSpec port(DTypeId type, int width) { return {type, width, true}; }

std::vector<ChartPorts> build() {
  std::vector<ChartPorts> charts;
  charts.push_back({"Brimlow", 5, "frame decoder", {"frameIn"}, {"", "frameOut"},
                    {port(SS_UINT8, 80)}, {port(SS_DOUBLE, 1), port(SS_DOUBLE, 10)}});
  charts.push_back({"Brimlow", 6, "stream frame assembler", {"dataIn"}, {"", "frameOut"},
                    {port(SS_UINT8, 83)}, {port(SS_DOUBLE, 1), port(SS_UINT8, 80)}});
  charts.push_back({"Brimlow", 7, "value byte-order encoder", {"frameIn"}, {"", "frameOut"},
                    {port(SS_DOUBLE, 33)}, {port(SS_DOUBLE, 1), port(SS_DOUBLE, 33)}});
  ChartPorts sensor{"Marrowfield", 2, "cellular position sensor", {"Lat", "Lon", "Alt"}, {""}, {}, {port(SS_DOUBLE, 1)}};
  for (int i = 0; i < 3; ++i) sensor.inputs.push_back(port(SS_DOUBLE, 1));
  for (const char* kind : {"CellID", "TA"}) {
    for (int k = 1; k <= 7; ++k) {
      sensor.output_names.push_back(kind + std::to_string(k));
      sensor.outputs.push_back(port(SS_DOUBLE, 1));
    }
  }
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
