// Chart 5 of Brimlow, the frame decoder: what it is, as data.
#pragma once

#include "charts/common/chart_data.h"
#include "charts/common/definition_builders.h"

namespace chart::c5 {

// An 80-byte link frame carries ten 8-byte values.
inline constexpr int kValueBytes = 8;
inline constexpr int kValues = 10;
inline constexpr int kFrameLength = kValues * kValueBytes;
inline constexpr int kSymbolCount = 4;  // symbols the body shows the debugger

inline constexpr PortData kInputs[] = {{"frameIn", 0, 0, SS_UINT8, kFrameLength}};
inline constexpr PortData kOutputs[] = {{"frameOut", 1, 1, SS_DOUBLE, kValues}};

inline constexpr SnapshotItem kSnapshot[] = {output_item(0, 5), activity_item()};

inline constexpr ForLoopPoint kForLoops[] = {{207, 217, 298, 9}};

// The work-vector list and the encoded texts follow from these (complete_definition).
inline constexpr ChartDefinition kStated{
    .machine = "Brimlow",
    .chart_file_number = 5,
    .dispatcher_name = "c5_Brimlow_method_dispatcher",
    .position = 0,
    .inputs = kInputs,
    .outputs = kOutputs,
    .persistents = {},
    .activity_name = "is_active_c5_Brimlow",
    .specialization_key = "Qwo4JqDlAPbHSikGVGzXFD",
    .host_checksum = {2793631840u, 2621228276u, 2623185480u, 227200228u},
    .persistent_words = {3851270630u, 3363230343u, 1651207761u, 946165807u},
    .chart_checksum = {1936990496u, 4003680978u, 4141023481u, 2079766720u},
    .snapshot = kSnapshot,
    .reusable_inputs = 1,
    .reusable_outputs = 1,
    .autoinheritance_checksum = "zbzloZIBm0aYp3KUTDqFqB",
    .script = {.length = 302, .conditions = 0, .decisions = 0, .for_loops = kForLoops, .if_points = {},
               .decision_points = {}},
};
inline constexpr ChartDefinition kDefinition = complete_definition<kStated>();

}  // namespace chart::c5
