/*
 * Describes the charts built into the module, from their definitions, for lookup by machine and
 * number. The catalog is built on the first call of known_charts() and not changed after that;
 * lookups and the printed list walk it in definition order. Names made here also serve in error
 * texts and as the start of a block's default path.
 */
#include "sim/chart_catalog.h"

#include <cstdio>

#include "charts/common/chart_definitions.h"
#include "charts/common/element_types.h"
#include "sim/array_value.h"

namespace sim {

namespace {

// What the chart does, for people; everything else comes from its definition.
const char* title_of(const std::string& machine, int chart) {
  // A chart added to the definitions without a row here still works, with an empty title.
  static const struct { const char* machine; int chart; const char* title; } kTitles[] = {
      {"Brimlow", 5, "frame decoder: an 80-byte link frame to ten values sent most significant byte first"},
      {"Brimlow", 6, "stream frame assembler: finds frames (171 171 170 and 80 bytes) in the link's byte stream"},
      {"Brimlow", 7, "value byte-order encoder: 33 values into big-endian link order"},
      {"Marrowfield", 2, "cellular position sensor: towers heard and their timing advances"}};
  for (const auto& t : kTitles)
    if (machine == t.machine && chart == t.chart) return t.title;
  return "";
}

// Outputs and persistent variables are n-by-1; a persistent variable may be
// empty until the chart gives it its first value.
SnapshotElement element_of(const chart::ChartDefinition& d, const chart::SnapshotItem& item) {
  // The kind decides which list item.ref indexes, outputs or persistents; an activity item has no
  // entry in either and is a single uint8. The last value of each result says whether the element
  // may be empty, which is true for persistents alone.
  switch (item.kind) {
    case chart::SnapshotKind::output: {
      const chart::PortData& p = d.outputs[static_cast<size_t>(item.ref)];
      return {p.name, chart::class_of(p.type), static_cast<size_t>(p.width), 1, false};
    }
    case chart::SnapshotKind::persistent: {
      const chart::PersistentData& p = d.persistents[static_cast<size_t>(item.ref)];
      return {p.name, chart::class_of(p.type), static_cast<size_t>(p.width), 1, true};
    }
    case chart::SnapshotKind::activity:
    default:
      return {d.activity_name, mxUINT8_CLASS, 1, 1, false};
  }
}

std::vector<ChartInfo> build() {
  std::vector<ChartInfo> charts;
  for (const chart::ChartDefinition* d : chart::kChartDefinitions) {
    // Ports, snapshot and checksum begin empty and are filled in below.
    ChartInfo c{d->machine, d->chart_file_number, title_of(d->machine, d->chart_file_number), {}, {}, {}, {}};
    for (const chart::PortData& p : d->inputs) c.inputs.push_back({p.name, p.type, p.width});
    for (const chart::PortData& p : d->outputs) c.outputs.push_back({p.name, p.type, p.width});
    for (const chart::SnapshotItem& item : d->snapshot) c.snapshot.push_back(element_of(*d, item));
    for (int i = 0; i < 4; ++i) c.checksum[static_cast<size_t>(i)] = d->chart_checksum[i];
    charts.push_back(std::move(c));
  }
  return charts;
}

}  // namespace

// Differs from class_name_of() for SS_BOOLEAN alone, which is named as a signal type here and by
// its array class there.
std::string type_name(DTypeId type) { return type == SS_BOOLEAN ? "boolean" : class_name_of(type); }

std::string class_name_of(DTypeId type) { return class_name(chart::class_of(type)); }

const std::vector<ChartInfo>& known_charts() {
  // Kept for the whole run and never resized, so the pointers find_chart() gives out stay valid
  // and callers may hold on to them.
  static const std::vector<ChartInfo> charts = build();
  return charts;
}

// The number is compared as a double, without rounding: 6.5 finds nothing rather than chart 6, and
// neither does NaN.
const ChartInfo* find_chart(const std::string& machine, double chart) {
  for (const ChartInfo& c : known_charts()) {
    if (c.machine == machine && c.chart == chart) return &c;
  }
  return nullptr;
}

std::string chart_name(const std::string& machine, double chart) {
  char number[32];
  // %g prints a whole number without decimals, 6 as "6", and still shows a wrong 6.5 as given.
  // default_block_path() relies on the single space after the machine.
  std::snprintf(number, sizeof number, "%g", chart);
  return machine + " " + number;
}

std::string ChartInfo::name() const { return chart_name(machine, chart); }

std::string chart_list() {
  std::string text, machine;
  for (const ChartInfo& c : known_charts()) {
    // Brimlow's 5, 6 and 7 followed by Marrowfield's 2 give "Brimlow 5, 6, 7 and Marrowfield 2". A
    // machine's charts must be adjacent in the catalog, or its name is printed again.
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
