/*
 * Turns a catalogue entry into ordered JSON for people: describe_chart joins the catalogue's ports
 * and snapshot with the notes on units and meaning, and describe_towers lays out the tower table
 * row by row. has_towers tells which chart that table belongs to. Nothing is kept between calls.
 */
#include "sim/chart_description.h"

#include "charts/sensor/tower_table.h"
#include "host/arrays/host_inspect.h"
#include "sim/chart_notes.h"

namespace sim {

namespace {

using json = nlohmann::ordered_json;

// Pairs each port with its note by index alone, so notes must hold at least one entry per port, in
// the same order. Numbering starts at first_port: 0 for inputs, 1 for outputs.
json ports(const std::vector<PortInfo>& list, const std::vector<PortNote>& notes, int first_port) {
  json out = json::array();
  for (size_t i = 0; i < list.size(); ++i) {
    out.push_back({{"port", first_port + static_cast<int>(i)},
                   {"name", list[i].name},
                   {"type", type_name(list[i].type)},
                   {"width", list[i].width},
                   {"unit", notes[i].unit},
                   {"meaning", notes[i].meaning}});
  }
  return out;
}

json snapshot_layout(const std::vector<SnapshotElement>& elements) {
  json out = json::array();
  for (const SnapshotElement& e : elements) {
    out.push_back({{"name", e.name},
                   {"class", host_class_name(e.cls)},
                   {"size", {e.rows, e.cols}},
                   {"may_be_empty", e.may_be_empty}});
  }
  return out;
}

}  // namespace

json describe_chart(const ChartInfo& chart) {
  const ChartNotes& notes = notes_of(chart);
  return {{"machine", chart.machine},
          {"chart", chart.chart},
          {"title", chart.title},
          {"sample_time", kInheritedSampleTime},
          {"sample_time_meaning", sample_time_text(kInheritedSampleTime)},
          {"inputs", ports(chart.inputs, notes.inputs, 0)},
          {"outputs", ports(chart.outputs, notes.outputs, 1)},
          {"encoding", notes.encoding},
          {"snapshot", snapshot_layout(chart.snapshot)},
          {"checksum", chart.checksum}};
}

bool has_towers(const ChartInfo& chart) { return chart.machine == "Marrowfield" && chart.chart == 2; }

// The position table is stored column by column: kTowerCount latitudes, then as many longitudes,
// then the altitudes. Row 1 (i = 0) therefore takes elements 0, kTowerCount and 2 * kTowerCount.
json describe_towers() {
  json rows = json::array();
  for (int i = 0; i < sensor::kTowerCount; ++i) {
    rows.push_back({{"row", i + 1},
                    {"cell_id", sensor::towerlist[i]},
                    {"latitude", sensor::towerlatlonalt[i]},
                    {"longitude", sensor::towerlatlonalt[sensor::kTowerCount + i]},
                    {"altitude", sensor::towerlatlonalt[2 * sensor::kTowerCount + i]}});
  }
  return rows;
}

}  // namespace sim
