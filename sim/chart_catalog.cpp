#include "sim/chart_catalog.h"

#include <cstdio>

#include "sim/decoders/link_format.h"

namespace sim {

namespace {

SnapshotElement output(const std::string& name, mxClassID cls, size_t rows) { return {name, cls, rows, 1, false}; }
SnapshotElement persistent(const std::string& name, mxClassID cls, size_t rows) { return {name, cls, rows, 1, true}; }
SnapshotElement activity(const std::string& name) { return {name, mxUINT8_CLASS, 1, 1, false}; }

std::vector<ChartInfo> build() {
  std::vector<ChartInfo> charts;
  charts.push_back({"Brimlow", 5, "frame decoder: an 80-byte link frame to ten values sent most significant byte first",
                    {{"frameIn", SS_UINT8, kPayloadBytes}}, {{"frameOut", SS_DOUBLE, kFrameValues}},
                    {output("frameOut", mxDOUBLE_CLASS, kFrameValues), activity("is_active_c5_Brimlow")},
                    {1936990496u, 4003680978u, 4141023481u, 2079766720u}});
  charts.push_back({"Brimlow", 6, "stream frame assembler: finds frames (171 171 170 and 80 bytes) in the link's byte stream",
                    {{"dataIn", SS_UINT8, kLinkChunkBytes}}, {{"frameOut", SS_UINT8, kPayloadBytes}},
                    {output("frameOut", mxUINT8_CLASS, kPayloadBytes), persistent("buffer", mxUINT8_CLASS, 200),
                     persistent("count", mxDOUBLE_CLASS, 1), persistent("countBuffer", mxDOUBLE_CLASS, 1),
                     persistent("countHeader", mxDOUBLE_CLASS, 1), persistent("frame", mxUINT8_CLASS, kPayloadBytes),
                     persistent("lastFrame", mxUINT8_CLASS, kPayloadBytes), activity("is_active_c6_Brimlow")},
                    {3849963056u, 1072739403u, 2089937231u, 1955103050u}});
  charts.push_back({"Brimlow", 7, "value byte-order encoder: 33 values into big-endian link order",
                    {{"frameIn", SS_DOUBLE, 33}}, {{"frameOut", SS_DOUBLE, 33}},
                    {output("frameOut", mxDOUBLE_CLASS, 33), activity("is_active_c7_Brimlow")},
                    {3284025028u, 2702656769u, 3954173756u, 3793545023u}});
  ChartInfo sensor{"Marrowfield", 2, "cellular position sensor: towers heard and their timing advances",
                   {{"Lat", SS_DOUBLE, 1}, {"Lon", SS_DOUBLE, 1}, {"Alt", SS_DOUBLE, 1}}, {}, {},
                   {2494868177u, 2600618742u, 1300999277u, 2680415277u}};
  for (const char* kind : {"CellID", "TA"}) {
    for (int k = 1; k <= 7; ++k) {
      sensor.outputs.push_back({kind + std::to_string(k), SS_DOUBLE, 1});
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

std::string type_name(DTypeId type) {
  static const char* kNames[] = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", "uint32", "boolean"};
  return type >= 0 && type < SS_TYPE_COUNT ? kNames[type] : "unknown";
}

const std::vector<ChartInfo>& known_charts() {
  static const std::vector<ChartInfo> charts = build();
  return charts;
}

const ChartInfo* find_chart(const std::string& machine, double chart) {
  for (const ChartInfo& c : known_charts()) {
    if (c.machine == machine && c.chart == chart) return &c;
  }
  return nullptr;
}

std::string chart_name(const std::string& machine, double chart) {
  char number[32];
  std::snprintf(number, sizeof number, "%g", chart);
  return machine + " " + number;
}

std::string ChartInfo::name() const { return chart_name(machine, chart); }

std::string chart_list() {
  std::string text, machine;
  for (const ChartInfo& c : known_charts()) {
    if (c.machine != machine) {
      if (!machine.empty()) text += " and ";
      text += c.machine + " ";
      machine = c.machine;
    } else {
      text += ", ";
    }
    text += std::to_string(c.chart);
  }
  return text;
}

}  // namespace sim
