// Chart 6 of Brimlow, the stream frame assembler: what it is, as data.
#pragma once

#include <cstdint>

#include "charts/common/chart_data.h"
#include "charts/common/definition_builders.h"

namespace chart::c6 {

// The link's frame format and the chart's own sizes.
inline constexpr int kPayloadLength = 80;         // payload bytes per frame: `sizePayload`
inline constexpr int kChunkLength = 83;           // bytes arriving per step: `nBytes`
inline constexpr int kBufferLength = 200;         // bytes `buffer` holds
inline constexpr uint8_t kHeaderByte = 171;       // the first and second header byte
inline constexpr uint8_t kHeaderLastByte = 170;   // the third
inline constexpr int kSymbolCount = 14;           // symbols the body shows the debugger
inline constexpr int kHeaderComplete = 3;         // `countHeader` once the header is complete

// Work vectors of the six persistent variables; each one's not-empty flag
// follows at index + 1.
enum : int { kFrame = 4, kLastFrame = 6, kCount = 8, kCountHeader = 10, kCountBuffer = 12, kBuffer = 14 };

inline constexpr PortData kInputs[] = {{"dataIn", 0, 0, SS_UINT8, kChunkLength}};
inline constexpr PortData kOutputs[] = {{"frameOut", 1, 1, SS_UINT8, kPayloadLength}};

inline constexpr PersistentData kPersistents[] = {
    {"frame", kFrame, SS_UINT8, kPayloadLength, {247, 252, nullptr}},
    {"lastFrame", kLastFrame, SS_UINT8, kPayloadLength, {266, 275, nullptr}},
    {"count", kCount, SS_DOUBLE, 1, {289, 294, nullptr}},
    {"countHeader", kCountHeader, SS_DOUBLE, 1, {308, 319, nullptr}},
    {"countBuffer", kCountBuffer, SS_DOUBLE, 1, {333, 344, nullptr}},
    {"buffer", kBuffer, SS_UINT8, kBufferLength, {358, 364, nullptr}},
};

// The output, the persistent variables in the description's (alphabetical)
// order, the activity byte.
inline constexpr SnapshotItem kSnapshot[] = {
    output_item(0, 5),       persistent_item(kBuffer),      persistent_item(kCount),
    persistent_item(kCountBuffer), persistent_item(kCountHeader), persistent_item(kFrame),
    persistent_item(kLastFrame),   activity_item()};

// The script's coverage points: the scan; the six first-use tests, the
// scan's four tests, the payload's two and the completion test; the scan's
// four tests of two conditions each.
inline constexpr ForLoopPoint kForLoops[] = {{1163, 1183, 2268, 59}};
inline constexpr IfPoint kIfPoints[] = {
    {600, 618, -1, 654, 24},       {656, 679, -1, 702, 28},       {705, 722, -1, 765, 33},
    {767, 788, -1, 835, 37},       {838, 855, -1, 872, 42},       {874, 897, -1, 920, 46},
    {1191, 1230, 1513, 2100, 60},  {1513, 1549, 2110, 2177, 70},  {1592, 1623, 1851, 2068, 74},
    {1915, 1927, -1, 2013, 82},    {2110, 2146, -1, 2177, 92},    {2187, 2223, -1, 2254, 96},
    {2270, 2291, 2420, 2507, 103}};
inline constexpr DecisionPoint kDecisionPoints[] = {
    {1194, 1229, 0, 60}, {1516, 1548, 2, 70}, {2113, 2145, 4, 92}, {2190, 2222, 6, 96}};

// The work-vector list and the encoded texts follow from these (complete_definition).
inline constexpr ChartDefinition kStated{
    .machine = "Brimlow",
    .chart_file_number = 6,
    .dispatcher_name = "c6_Brimlow_method_dispatcher",
    .position = 1,
    .inputs = kInputs,
    .outputs = kOutputs,
    .persistents = kPersistents,
    .activity_name = "is_active_c6_Brimlow",
    .specialization_key = "YOXDwXF2J7rGQmp9qCLUKB",
    .host_checksum = {2570827924u, 1685707004u, 4257300670u, 1158878313u},
    .persistent_words = {2958723932u, 405416910u, 3466944887u, 829963157u},
    .chart_checksum = {3849963056u, 1072739403u, 2089937231u, 1955103050u},
    .snapshot = kSnapshot,
    .reusable_inputs = 1,
    .reusable_outputs = 1,
    .autoinheritance_checksum = "LslHtuTfbWVT29sRzQidG",
    .script = {.length = 2510, .conditions = 8, .decisions = 8,
               .for_loops = kForLoops, .if_points = kIfPoints, .decision_points = kDecisionPoints},
};
inline constexpr ChartDefinition kDefinition = complete_definition<kStated>();

}  // namespace chart::c6
