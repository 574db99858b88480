// Chart 2 of Marrowfield, the cellular position sensor: what it is, as data.
#pragma once

#include "charts/common/chart_data.h"
#include "charts/common/definition_builders.h"

namespace chart::c2 {

inline constexpr int kTowerCount = 16;           // cell towers in the table
inline constexpr int kSlots = 7;                 // towers heard at most: CellID1 to CellID7, TA1 to TA7
inline constexpr int kTwisterStateLength = 625;  // words of the twister's state
inline constexpr int kPairLength = 2;            // words of a shr3cong state
inline constexpr int kSymbolCount = 41;          // symbols the body shows the debugger

// Work vectors of the six persistent variables (the random streams'
// selectors and states); each one's not-empty flag follows at index + 1.
enum : int {
  kGeneratorMethod = 4,  // generator selector
  kMcgState = 6,         // mcg16807, one word
  kShr3State = 8,        // shr3cong, a pair
  kTwisterState = 10,    // the twister
  kNormalMethod = 12,    // normal selector
  kNormalState = 14,     // the normal draw's own pair
};

inline constexpr PortData kInputs[] = {
    {"Lat", 14, 0, SS_DOUBLE, 1}, {"Lon", 15, 1, SS_DOUBLE, 1}, {"Alt", 16, 2, SS_DOUBLE, 1}};
// CellID1 to CellID7 on ports 1 to 7, then TA1 to TA7 on ports 8 to 14.
inline constexpr PortData kOutputs[] = {
    {"CellID1", 0, 1, SS_DOUBLE, 1}, {"CellID2", 1, 2, SS_DOUBLE, 1}, {"CellID3", 2, 3, SS_DOUBLE, 1},
    {"CellID4", 3, 4, SS_DOUBLE, 1}, {"CellID5", 4, 5, SS_DOUBLE, 1}, {"CellID6", 5, 6, SS_DOUBLE, 1},
    {"CellID7", 6, 7, SS_DOUBLE, 1}, {"TA1", 7, 8, SS_DOUBLE, 1},     {"TA2", 8, 9, SS_DOUBLE, 1},
    {"TA3", 9, 10, SS_DOUBLE, 1},    {"TA4", 10, 11, SS_DOUBLE, 1},   {"TA5", 11, 12, SS_DOUBLE, 1},
    {"TA6", 12, 13, SS_DOUBLE, 1},   {"TA7", 13, 14, SS_DOUBLE, 1}};
inline constexpr int kFirstTaOutput = kSlots;  // index of TA1 in kOutputs

inline constexpr PersistentData kPersistents[] = {
    {"method", kGeneratorMethod, SS_UINT32, 1,
     {512, 518, "C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand.m"}},
    {"state", kMcgState, SS_UINT32, 1,
     {165, 170, "C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand_mcg16807_stateful.m"}},
    {"state", kShr3State, SS_UINT32, kPairLength,
     {165, 170, "C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand_shr3cong_stateful.m"}},
    {"state", kTwisterState, SS_UINT32, kTwisterStateLength,
     {166, 171, "C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand_mt19937ar_stateful.m"}},
    {"method", kNormalMethod, SS_UINT32, 1,
     {638, 644, "C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_randn.m"}},
    {"state", kNormalState, SS_UINT32, kPairLength,
     {645, 650, "C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_randn.m"}},
};

// The 14 outputs, the selectors and states in the description's order, the
// activity byte.
inline constexpr SnapshotItem kSnapshot[] = {
    output_item(0, 5),   output_item(1, 8),   output_item(2, 9),   output_item(3, 10),
    output_item(4, 11),  output_item(5, 12),  output_item(6, 13),  output_item(7, 14),
    output_item(8, 15),  output_item(9, 16),  output_item(10, 17), output_item(11, 18),
    output_item(12, 19), output_item(13, 20),
    persistent_item(kGeneratorMethod), persistent_item(kNormalMethod), persistent_item(kMcgState),
    persistent_item(kTwisterState),    persistent_item(kShr3State),    persistent_item(kNormalState),
    activity_item()};

inline constexpr ForLoopPoint kForLoops[] = {
    {1795, 1821, 2243, 40}, {2337, 2352, 2466, 59}, {2468, 2483, 2526, 64}};

// The work-vector list and the encoded texts follow from these (complete_definition).
inline constexpr ChartDefinition kStated{
    .machine = "Marrowfield",
    .chart_file_number = 2,
    .dispatcher_name = "c2_Marrowfield_method_dispatcher",
    .position = 0,
    .inputs = kInputs,
    .outputs = kOutputs,
    .persistents = kPersistents,
    .activity_name = "is_active_c2_Marrowfield",
    .specialization_key = "FJKYZcvIhn0tPOLPiPYGC",
    .host_checksum = {3316880011u, 1575486638u, 3222917673u, 582314597u},
    .persistent_words = {1063942117u, 3298048477u, 1999674195u, 2132618679u},
    .chart_checksum = {2494868177u, 2600618742u, 1300999277u, 2680415277u},
    .snapshot = kSnapshot,
    .reusable_inputs = 3,
    .reusable_outputs = 14,
    .autoinheritance_checksum = "WDvL0SsSPHOn9C1SZLyMBB",
    .script = {.length = 2942, .conditions = 0, .decisions = 0, .for_loops = kForLoops, .if_points = {},
               .decision_points = {}},
};
inline constexpr ChartDefinition kDefinition = complete_definition<kStated>();

}  // namespace chart::c2
