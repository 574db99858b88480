// Chart 7 of Brimlow, the value byte-order encoder: what it is, as data.
#pragma once

#include "charts/common/chart_data.h"
#include "charts/common/definition_builders.h"

namespace chart::c7 {

inline constexpr int kValues = 33;     // values per step
inline constexpr int kValueBytes = 8;  // bytes per value
inline constexpr int kSymbolCount = 5;  // symbols the body shows the debugger

inline constexpr PortData kInputs[] = {{"frameIn", 0, 0, SS_DOUBLE, kValues}};
inline constexpr PortData kOutputs[] = {{"frameOut", 1, 1, SS_DOUBLE, kValues}};

inline constexpr SnapshotItem kSnapshot[] = {output_item(0, 5), activity_item()};

inline constexpr ForLoopPoint kForLoops[] = {{162, 173, 355, 7}};

// The work-vector list and the encoded texts follow from these (complete_definition).
inline constexpr ChartDefinition kStated{
    .machine = "Brimlow",
    .chart_file_number = 7,
    .dispatcher_name = "c7_Brimlow_method_dispatcher",
    .position = 2,
    .inputs = kInputs,
    .outputs = kOutputs,
    .persistents = {},
    .activity_name = "is_active_c7_Brimlow",
    .specialization_key = "DlWfMo53P6TvxsE0sxb7y",
    .host_checksum = {2539771609u, 1631873060u, 2820218712u, 187299038u},
    .persistent_words = {3851270630u, 3363230343u, 1651207761u, 946165807u},
    .chart_checksum = {3284025028u, 2702656769u, 3954173756u, 3793545023u},
    .snapshot = kSnapshot,
    .reusable_inputs = 1,
    .reusable_outputs = 1,
    .autoinheritance_checksum = "CgsvdE3a4Sgf0y4zLmeGMF",
    .script = {.length = 359, .conditions = 0, .decisions = 0, .for_loops = kForLoops, .if_points = {},
               .decision_points = {}},
};
inline constexpr ChartDefinition kDefinition = complete_definition<kStated>();

}  // namespace chart::c7
