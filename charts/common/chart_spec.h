// The per-chart table: everything in which the four charts differ, as data.
// The frame (dispatcher, lifecycle, gateway, snapshots, descriptions) reads
// it; no frame code is written per chart.
#pragma once

#include <cstdint>
#include <span>

#include "charts/common/chart_step.h"
#include "charts/common/machine_services.h"
#include "mx_array.h"
#include "simstruct.h"

namespace chart {

struct PortDesc {
  const char* name;
  int data;      // the data number in the chart
  int port;      // the block's port
  DTypeId type;
  int width;
  sf_symbol_getter export_value;  // the debugger reads the data through these
  sf_symbol_setter import_value;  // outputs only: the debugger may change them
};

// Where the chart's script and coverage points lie, as the debugger and
// the coverage recorder are told at registration.
struct ForLoopPoint {
  int start, header_end, end;
};
struct IfPoint {
  int start, condition_end, else_start, end;
};
struct DecisionPoint {
  int start, end, first_condition;
};
struct ScriptDesc {
  int length;
  int ifs, fors, conditions, decisions;  // the coverage counts
  std::span<const ForLoopPoint> for_loops;
  std::span<const IfPoint> if_points;
  std::span<const DecisionPoint> decision_points;
};

struct PersistentDesc {
  const char* name;
  int value_index;  // its work vector; the not-empty flag follows
  DTypeId type;
  int width;
};

// One element of the raw snapshot, in layout order: an output (by its
// index in `outputs`), a persistent variable (by its index in
// `persistents`) or the activity byte.
enum class SnapshotKind { output, persistent, activity };
struct SnapshotItem {
  SnapshotKind kind;
  int ref;
};

using ChartBody = void (*)(const Step& step);

// What the chart tells the host's tools about itself (charts/common/descriptions.h).
struct ChartDescriptions;

struct ChartSpec {
  const MachineServices* machine;
  int chart_file_number;
  const char* dispatcher_name;  // named in the dispatcher's stop text
  int position;                 // the chart's position in its machine
  std::span<const PortDesc> inputs;
  std::span<const PortDesc> outputs;
  std::span<const char* const> dwork_texts;  // encoded work-vector list, ten per text
  int dwork_count;
  std::span<const PersistentDesc> persistents;
  const char* activity_name;  // "is_active_c5_Brimlow"
  const char* specialization_key;
  uint32_t host_checksum[4];
  uint32_t persistent_words[4];  // what code generation must have registered for the same work vectors
  uint32_t chart_checksum[4];  // what "sf_get_check_sum" answers for the chart
  std::span<const SnapshotItem> snapshot;            // the raw snapshot's layout
  std::span<const char* const> snapshot_texts;       // its description, encoded, ten elements per text
  int reusable_inputs;
  int reusable_outputs;
  ChartBody body;
  const ChartDescriptions* descriptions;
  ScriptDesc script;
  // The chart's own steps, for the slots of the chart info record that name them.
  void (*set_work_widths)(SimStruct* S);
  void (*start)(SimStruct* S);
  mxArray* (*sim_state_info)();
};

// The four charts of this build.
extern const ChartSpec kChart5;
extern const ChartSpec kChart6;
extern const ChartSpec kChart7;
extern const ChartSpec kChart2;

// Machine, chart and instance numbers of the instance, for the run-time.
inline sf_numbers numbers_of(const ChartInstance* chart) {
  return {*chart->def->machine->machine_number, chart->chartNumber, chart->instanceNumber};
}

}  // namespace chart
