// The per-chart table: the four charts of this build and everything in
// which they differ.
#include "charts/common/chart_bodies.h"
#include "charts/common/chart_spec.h"
#include "charts/common/descriptions.h"
#include "charts/common/lifecycle.h"
#include "charts/common/snapshot.h"
#include "charts/common/symbol_converters.h"

namespace chart {
namespace {

// The work-vector lists, as encoded struct-array texts of ten elements at most.
const char* const kDworkC5C7[] = {
    "100 S1x4'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'{{T\"int32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[]}}"};

const char* const kDworkC6[] = {
    "100 S1x10'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'{{T\"int32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[80]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[80]},{T\"boolean\",,,,,,M[0],M[]},{T\"double\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]}}",
    "100 S1x6'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'{{T\"double\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"double\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[200]},{T\"boolean\",,,,,,M[0],M[]}}"};

const char* const kDworkC2[] = {
    "100 S1x10'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'{{T\"int32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint8\",,,,,,M[0],M[]},{T\"uint32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint32\",,,,,,M[0],M[2]},{T\"boolean\",,,,,,M[0],M[]}}",
    "100 S1x6'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'{{T\"uint32\",,,,,,M[0],M[625]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"uint32\",,,,,,M[0],M[2]},{T\"boolean\",,,,,,M[0],M[]}}"};

// A port of T elements, with the debugger's converters of its shape.
template <class T, int Width>
constexpr PortDesc input(const char* name, int data, int port) {
  return {name, data, port, type_of<T>(), Width, get_value<T, Width, 1>, nullptr};
}
template <class T, int Width>
constexpr PortDesc output(const char* name, int data, int port) {
  return {name, data, port, type_of<T>(), Width, get_value<T, Width, 1>, set_value<T, Width, 1>};
}

const PortDesc kC5Inputs[] = {input<uint8_t, 80>("frameIn", 0, 0)};
const PortDesc kC5Outputs[] = {output<double, 10>("frameOut", 1, 1)};
const PortDesc kC6Inputs[] = {input<uint8_t, 83>("dataIn", 0, 0)};
const PortDesc kC6Outputs[] = {output<uint8_t, 80>("frameOut", 1, 1)};
const PortDesc kC7Inputs[] = {input<double, 33>("frameIn", 0, 0)};
const PortDesc kC7Outputs[] = {output<double, 33>("frameOut", 1, 1)};

const PortDesc kC2Inputs[] = {input<double, 1>("Lat", 14, 0), input<double, 1>("Lon", 15, 1),
                              input<double, 1>("Alt", 16, 2)};
const PortDesc kC2Outputs[] = {
    output<double, 1>("CellID1", 0, 1), output<double, 1>("CellID2", 1, 2),  output<double, 1>("CellID3", 2, 3),
    output<double, 1>("CellID4", 3, 4), output<double, 1>("CellID5", 4, 5),  output<double, 1>("CellID6", 5, 6),
    output<double, 1>("CellID7", 6, 7), output<double, 1>("TA1", 7, 8),      output<double, 1>("TA2", 8, 9),
    output<double, 1>("TA3", 9, 10),    output<double, 1>("TA4", 10, 11),    output<double, 1>("TA5", 11, 12),
    output<double, 1>("TA6", 12, 13),   output<double, 1>("TA7", 13, 14)};

// The scripts' coverage points.
const ForLoopPoint kC5Loops[] = {{207, 217, 298}};
const ForLoopPoint kC6Loops[] = {{1163, 1183, 2268}};
const ForLoopPoint kC7Loops[] = {{162, 173, 355}};
const ForLoopPoint kC2Loops[] = {{1795, 1821, 2243}, {2337, 2352, 2466}, {2468, 2483, 2526}};
const IfPoint kC6Ifs[] = {{600, 618, -1, 654},     {656, 679, -1, 702},     {705, 722, -1, 765},
                          {767, 788, -1, 835},     {838, 855, -1, 872},     {874, 897, -1, 920},
                          {1191, 1230, 1513, 2100}, {1513, 1549, 2110, 2177}, {1592, 1623, 1851, 2068},
                          {1915, 1927, -1, 2013},  {2110, 2146, -1, 2177},  {2187, 2223, -1, 2254},
                          {2270, 2291, 2420, 2507}};
const DecisionPoint kC6Decisions[] = {{1194, 1229, 0}, {1516, 1548, 2}, {2113, 2145, 4}, {2190, 2222, 6}};

const PersistentDesc kC6Persistents[] = {{"frame", 4, SS_UINT8, 80},     {"lastFrame", 6, SS_UINT8, 80},
                                         {"count", 8, SS_DOUBLE, 1},     {"countHeader", 10, SS_DOUBLE, 1},
                                         {"countBuffer", 12, SS_DOUBLE, 1}, {"buffer", 14, SS_UINT8, 200}};

// The random streams' selectors and states (generator selector, mcg16807,
// shr3cong, twister, normal selector, the normal draw's own state).
const PersistentDesc kC2Persistents[] = {{"method", 4, SS_UINT32, 1}, {"state", 6, SS_UINT32, 1},
                                         {"state", 8, SS_UINT32, 2},  {"state", 10, SS_UINT32, 625},
                                         {"method", 12, SS_UINT32, 1}, {"state", 14, SS_UINT32, 2}};

// Snapshot layouts: outputs, persistent variables in the description's
// order, the activity byte.
const SnapshotItem kSnapshotC5C7[] = {{SnapshotKind::output, 0}, {SnapshotKind::activity, 0}};
// buffer, count, countBuffer, countHeader, frame, lastFrame
const SnapshotItem kSnapshotC6[] = {{SnapshotKind::output, 0},     {SnapshotKind::persistent, 5},
                                    {SnapshotKind::persistent, 2}, {SnapshotKind::persistent, 4},
                                    {SnapshotKind::persistent, 3}, {SnapshotKind::persistent, 0},
                                    {SnapshotKind::persistent, 1}, {SnapshotKind::activity, 0}};
// 14 outputs; generator selector, normal selector, mcg16807, twister, shr3cong, the normal draw's state
const SnapshotItem kSnapshotC2[] = {
    {SnapshotKind::output, 0},     {SnapshotKind::output, 1},     {SnapshotKind::output, 2},
    {SnapshotKind::output, 3},     {SnapshotKind::output, 4},     {SnapshotKind::output, 5},
    {SnapshotKind::output, 6},     {SnapshotKind::output, 7},     {SnapshotKind::output, 8},
    {SnapshotKind::output, 9},     {SnapshotKind::output, 10},    {SnapshotKind::output, 11},
    {SnapshotKind::output, 12},    {SnapshotKind::output, 13},    {SnapshotKind::persistent, 0},
    {SnapshotKind::persistent, 4}, {SnapshotKind::persistent, 1}, {SnapshotKind::persistent, 3},
    {SnapshotKind::persistent, 2}, {SnapshotKind::persistent, 5}, {SnapshotKind::activity, 0}};

const char* const kSnapshotTextC5[] = {
    "100 S1x2'type','srcId','name','auxInfo'{{M[1],M[5],T\"frameOut\",},{M[8],M[0],T\"is_active_c5_Brimlow\",}}"};
const char* const kSnapshotTextC7[] = {
    "100 S1x2'type','srcId','name','auxInfo'{{M[1],M[5],T\"frameOut\",},{M[8],M[0],T\"is_active_c7_Brimlow\",}}"};
const char* const kSnapshotTextC6[] = {
    "100 S1x8'type','srcId','name','auxInfo'{{M[1],M[5],T\"frameOut\",},{M[4],M[0],T\"buffer\",S'l','i'{{M1x2[358 364],M[0]}}},{M[4],M[0],T\"count\",S'l','i'{{M1x2[289 294],M[0]}}},{M[4],M[0],T\"countBuffer\",S'l','i'{{M1x2[333 344],M[0]}}},{M[4],M[0],T\"countHeader\",S'l','i'{{M1x2[308 319],M[0]}}},{M[4],M[0],T\"frame\",S'l','i'{{M1x2[247 252],M[0]}}},{M[4],M[0],T\"lastFrame\",S'l','i'{{M1x2[266 275],M[0]}}},{M[8],M[0],T\"is_active_c6_Brimlow\",}}"};
const char* const kSnapshotTextC2[] = {
    "100 S1x10'type','srcId','name','auxInfo'{{M[1],M[5],T\"CellID1\",},{M[1],M[8],T\"CellID2\",},{M[1],M[9],T\"CellID3\",},{M[1],M[10],T\"CellID4\",},{M[1],M[11],T\"CellID5\",},{M[1],M[12],T\"CellID6\",},{M[1],M[13],T\"CellID7\",},{M[1],M[14],T\"TA1\",},{M[1],M[15],T\"TA2\",},{M[1],M[16],T\"TA3\",}}",
    "100 S1x10'type','srcId','name','auxInfo'{{M[1],M[17],T\"TA4\",},{M[1],M[18],T\"TA5\",},{M[1],M[19],T\"TA6\",},{M[1],M[20],T\"TA7\",},{M[4],M[0],T\"method\",S'l','i','p'{{M1x2[512 518],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand.m\"}}},{M[4],M[0],T\"method\",S'l','i','p'{{M1x2[638 644],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_randn.m\"}}},{M[4],M[0],T\"state\",S'l','i','p'{{M1x2[165 170],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand_mcg16807_stateful.m\"}}},{M[4],M[0],T\"state\",S'l','i','p'{{M1x2[166 171],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand_mt19937ar_stateful.m\"}}},{M[4],M[0],T\"state\",S'l','i','p'{{M1x2[165 170],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand_shr3cong_stateful.m\"}}},{M[4],M[0],T\"state\",S'l','i','p'{{M1x2[645 650],M[1],T\"C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_randn.m\"}}}}",
    "100 S'type','srcId','name','auxInfo'{{M[8],M[0],T\"is_active_c2_Marrowfield\",}}"};

}  // namespace

const ChartSpec kChart5{
    .machine = &kBrimlowMachine,
    .chart_file_number = 5,
    .dispatcher_name = "c5_Brimlow_method_dispatcher",
    .position = 0,
    .inputs = kC5Inputs,
    .outputs = kC5Outputs,
    .dwork_texts = kDworkC5C7,
    .dwork_count = 4,
    .persistents = {},
    .activity_name = "is_active_c5_Brimlow",
    .specialization_key = "Qwo4JqDlAPbHSikGVGzXFD",
    .host_checksum = {2793631840u, 2621228276u, 2623185480u, 227200228u},
    .persistent_words = {3851270630u, 3363230343u, 1651207761u, 946165807u},
    .chart_checksum = {1936990496u, 4003680978u, 4141023481u, 2079766720u},
    .snapshot = kSnapshotC5C7,
    .snapshot_texts = kSnapshotTextC5,
    .reusable_inputs = 1,
    .reusable_outputs = 1,
    .body = c5_Brimlow_body,
    .descriptions = &kC5Descriptions,
    .script = {302, 0, 1, 0, 0, kC5Loops, {}, {}},
    .set_work_widths = set_work_widths_of<kChart5>,
    .start = start_of<kChart5>,
    .sim_state_info = sim_state_info_of<kChart5>,
};

const ChartSpec kChart6{
    .machine = &kBrimlowMachine,
    .chart_file_number = 6,
    .dispatcher_name = "c6_Brimlow_method_dispatcher",
    .position = 1,
    .inputs = kC6Inputs,
    .outputs = kC6Outputs,
    .dwork_texts = kDworkC6,
    .dwork_count = 16,
    .persistents = kC6Persistents,
    .activity_name = "is_active_c6_Brimlow",
    .specialization_key = "YOXDwXF2J7rGQmp9qCLUKB",
    .host_checksum = {2570827924u, 1685707004u, 4257300670u, 1158878313u},
    .persistent_words = {2958723932u, 405416910u, 3466944887u, 829963157u},
    .chart_checksum = {3849963056u, 1072739403u, 2089937231u, 1955103050u},
    .snapshot = kSnapshotC6,
    .snapshot_texts = kSnapshotTextC6,
    .reusable_inputs = 1,
    .reusable_outputs = 1,
    .body = c6_Brimlow_body,
    .descriptions = &kC6Descriptions,
    .script = {2510, 13, 1, 8, 8, kC6Loops, kC6Ifs, kC6Decisions},
    .set_work_widths = set_work_widths_of<kChart6>,
    .start = start_of<kChart6>,
    .sim_state_info = sim_state_info_of<kChart6>,
};

const ChartSpec kChart7{
    .machine = &kBrimlowMachine,
    .chart_file_number = 7,
    .dispatcher_name = "c7_Brimlow_method_dispatcher",
    .position = 2,
    .inputs = kC7Inputs,
    .outputs = kC7Outputs,
    .dwork_texts = kDworkC5C7,
    .dwork_count = 4,
    .persistents = {},
    .activity_name = "is_active_c7_Brimlow",
    .specialization_key = "DlWfMo53P6TvxsE0sxb7y",
    .host_checksum = {2539771609u, 1631873060u, 2820218712u, 187299038u},
    .persistent_words = {3851270630u, 3363230343u, 1651207761u, 946165807u},
    .chart_checksum = {3284025028u, 2702656769u, 3954173756u, 3793545023u},
    .snapshot = kSnapshotC5C7,
    .snapshot_texts = kSnapshotTextC7,
    .reusable_inputs = 1,
    .reusable_outputs = 1,
    .body = c7_Brimlow_body,
    .descriptions = &kC7Descriptions,
    .script = {359, 0, 1, 0, 0, kC7Loops, {}, {}},
    .set_work_widths = set_work_widths_of<kChart7>,
    .start = start_of<kChart7>,
    .sim_state_info = sim_state_info_of<kChart7>,
};

const ChartSpec kChart2{
    .machine = &kMarrowfieldMachine,
    .chart_file_number = 2,
    .dispatcher_name = "c2_Marrowfield_method_dispatcher",
    .position = 0,
    .inputs = kC2Inputs,
    .outputs = kC2Outputs,
    .dwork_texts = kDworkC2,
    .dwork_count = 16,
    .persistents = kC2Persistents,
    .activity_name = "is_active_c2_Marrowfield",
    .specialization_key = "FJKYZcvIhn0tPOLPiPYGC",
    .host_checksum = {3316880011u, 1575486638u, 3222917673u, 582314597u},
    .persistent_words = {1063942117u, 3298048477u, 1999674195u, 2132618679u},
    .chart_checksum = {2494868177u, 2600618742u, 1300999277u, 2680415277u},
    .snapshot = kSnapshotC2,
    .snapshot_texts = kSnapshotTextC2,
    .reusable_inputs = 3,
    .reusable_outputs = 14,
    .body = c2_Marrowfield_body,
    .descriptions = &kC2Descriptions,
    .script = {2942, 0, 3, 0, 0, kC2Loops, {}, {}},
    .set_work_widths = set_work_widths_of<kChart2>,
    .start = start_of<kChart2>,
    .sim_state_info = sim_state_info_of<kChart2>,
};

}  // namespace chart
