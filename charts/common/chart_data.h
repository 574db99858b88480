// The records of a chart's definition: everything in which the four charts
// differ, as plain constants. Each chart's definition header
// (charts/link/c6_definition.h and its siblings) fills one ChartDefinition;
// the chart frame, the bodies and programs that never link the module read
// the same constants, so this header and the definitions include nothing
// but the host's element types and the standard library.
#pragma once

#include <cstdint>
#include <span>

#include "simstruct.h"

namespace chart {

// Work vectors 0 to 3, the same in every chart; from kFirstPersistent on,
// each persistent variable's value and then its not-empty flag.
enum : int { kCurrentEvent = 0, kReservedFlag = 1, kRestoredFlag = 2, kActivity = 3, kFirstPersistent = 4 };

// The most input ports that a chart of this build has.
inline constexpr int kMaxInputs = 3;

// A port of the block: the data number in the chart, the block's port
// index, its element type and its element count.
struct PortData {
  const char* name;
  int data;
  int port;
  DTypeId type;
  int width;
};

// One data work vector as the chart registers it and expects to find it.
struct WorkVectorData {
  DTypeId type;
  int width;
};

// Where a persistent variable's name stands in the script that declares
// it: start and end position, and the library file that holds the script
// (none for the chart's own script).
struct ScriptPlace {
  int start, end;
  const char* library_file;
};

struct PersistentData {
  const char* name;
  int value_index;  // its work vector; the not-empty flag follows
  DTypeId type;
  int width;
  ScriptPlace declared;
};

// One element of the raw snapshot, in layout order: an output (by its
// index in `outputs`), a persistent variable (by its index in
// `persistents`) or the activity byte. `source_id` is the element's data
// identifier in the chart, for outputs; 0 otherwise.
enum class SnapshotKind { output, persistent, activity };
struct SnapshotItem {
  SnapshotKind kind;
  int ref;
  int source_id = 0;
};

// The chart's script and its coverage points, as the debugger and the
// coverage recorder are told at registration (positions in the script),
// each with the script line its statement reports (for coverage reports).
// A compound decision's conditions lie on its line.
struct ForLoopPoint {
  int start, header_end, end;
  int line;
};
struct IfPoint {
  int start, condition_end, else_start, end;
  int line;
};
struct DecisionPoint {
  int start, end, first_condition;
  int line;
};
struct ScriptData {
  int length;
  int conditions, decisions;  // coverage counts; the if and for counts are those of the lists
  std::span<const ForLoopPoint> for_loops;
  std::span<const IfPoint> if_points;
  std::span<const DecisionPoint> decision_points;
};

// A definition header states every field but the four marked derived;
// complete_definition (definition_builders.h) adds those from the others.
struct ChartDefinition {
  const char* machine;          // "Brimlow"
  int chart_file_number;        // within its machine
  const char* dispatcher_name;  // named in the dispatcher's stop text
  int position;                 // the chart's position in its machine
  std::span<const PortData> inputs;                     // block input ports 0, 1, ... in port order
  std::span<const PortData> outputs;                    // block output ports 1, 2, ... in port order
  std::span<const WorkVectorData> work_vectors = {};    // derived: 0 to 3, then each persistent pair
  std::span<const char* const> work_vector_texts = {};  // derived: the same list, encoded, ten elements per text
  std::span<const PersistentData> persistents;          // in work-vector order
  const char* activity_name;                            // "is_active_c5_Brimlow"
  const char* specialization_key;
  uint32_t host_checksum[4];     // the block's checksums 0 to 3
  uint32_t persistent_words[4];  // what code generation must have registered for the same work vectors
  uint32_t chart_checksum[4];    // what "sf_get_check_sum" answers for the chart
  std::span<const SnapshotItem> snapshot;            // the raw snapshot's layout
  std::span<const char* const> snapshot_texts = {};  // derived: its description, encoded, ten elements per text
  int reusable_inputs;                               // inputs marked reusable and expressionable when inlinable
  int reusable_outputs;                              // outputs marked reusable when inlinable
  const char* autoinheritance_checksum;
  const char* testpoint_text = nullptr;  // derived: the one test point, the activity flag, encoded
  ScriptData script;
};

}  // namespace chart
