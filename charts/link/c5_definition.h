// Chart 5 of Brimlow, the frame decoder: what it is, as data.
#pragma once

#include <array>

#include "charts/common/chart_data.h"
#include "charts/common/definition_builders.h"

namespace chart::c5 {

// An 80-byte link frame carries ten 8-byte values.
inline constexpr int kValueBytes = 8;
inline constexpr int kValues = 10;
inline constexpr int kFrameLength = kValues * kValueBytes;
inline constexpr int kSymbolCount = 4;  // symbols the body shows the debugger

inline constexpr const char kActivityName[] = "is_active_c5_Brimlow";

inline constexpr PortData kInputs[] = {{"frameIn", 0, 0, SS_UINT8, kFrameLength}};
inline constexpr PortData kOutputs[] = {{"frameOut", 1, 1, SS_DOUBLE, kValues}};

inline constexpr std::array<PersistentData, 0> kPersistents{};
inline constexpr auto kWorkVectors = work_vectors_of(kPersistents);
inline constexpr auto kWorkVectorTexts = encode_work_vectors<texts_for(kWorkVectors.size())>(kWorkVectors);

inline constexpr SnapshotItem kSnapshot[] = {output_item(0, 5), activity_item()};
inline constexpr auto kSnapshotTexts =
    encode_snapshot<texts_for(std::size(kSnapshot))>(kSnapshot, kOutputs, kPersistents, kActivityName);
inline constexpr auto kTestpointText = encode_testpoint(kActivityName);

inline constexpr ForLoopPoint kForLoops[] = {{207, 217, 298}};

inline constexpr ChartDefinition kDefinition{
    .machine = "Brimlow",
    .chart_file_number = 5,
    .dispatcher_name = "c5_Brimlow_method_dispatcher",
    .position = 0,
    .inputs = kInputs,
    .outputs = kOutputs,
    .work_vectors = kWorkVectors,
    .work_vector_texts = kTextList<kWorkVectorTexts>,
    .persistents = kPersistents,
    .activity_name = kActivityName,
    .specialization_key = "Qwo4JqDlAPbHSikGVGzXFD",
    .host_checksum = {2793631840u, 2621228276u, 2623185480u, 227200228u},
    .persistent_words = {3851270630u, 3363230343u, 1651207761u, 946165807u},
    .chart_checksum = {1936990496u, 4003680978u, 4141023481u, 2079766720u},
    .snapshot = kSnapshot,
    .snapshot_texts = kTextList<kSnapshotTexts>,
    .reusable_inputs = 1,
    .reusable_outputs = 1,
    .autoinheritance_checksum = "zbzloZIBm0aYp3KUTDqFqB",
    .testpoint_text = kTestpointText.text,
    .script = {.length = 302, .conditions = 0, .decisions = 0, .for_loops = kForLoops, .if_points = {},
               .decision_points = {}},
};

}  // namespace chart::c5
