// The per-chart table: the four charts of this build and everything in
// which they differ.
#include "charts/common/chart_bodies.h"
#include "charts/common/chart_spec.h"
#include "charts/common/lifecycle.h"
#include "registry/machines.h"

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

const PortDesc kC5Inputs[] = {{"frameIn", 0, 0, SS_UINT8, 80}};
const PortDesc kC5Outputs[] = {{"frameOut", 1, 1, SS_DOUBLE, 10}};
const PortDesc kC6Inputs[] = {{"dataIn", 0, 0, SS_UINT8, 83}};
const PortDesc kC6Outputs[] = {{"frameOut", 1, 1, SS_UINT8, 80}};
const PortDesc kC7Inputs[] = {{"frameIn", 0, 0, SS_DOUBLE, 33}};
const PortDesc kC7Outputs[] = {{"frameOut", 1, 1, SS_DOUBLE, 33}};

const PortDesc kC2Inputs[] = {{"Lat", 14, 0, SS_DOUBLE, 1}, {"Lon", 15, 1, SS_DOUBLE, 1}, {"Alt", 16, 2, SS_DOUBLE, 1}};
const PortDesc kC2Outputs[] = {
    {"CellID1", 0, 1, SS_DOUBLE, 1}, {"CellID2", 1, 2, SS_DOUBLE, 1},  {"CellID3", 2, 3, SS_DOUBLE, 1},
    {"CellID4", 3, 4, SS_DOUBLE, 1}, {"CellID5", 4, 5, SS_DOUBLE, 1},  {"CellID6", 5, 6, SS_DOUBLE, 1},
    {"CellID7", 6, 7, SS_DOUBLE, 1}, {"TA1", 7, 8, SS_DOUBLE, 1},      {"TA2", 8, 9, SS_DOUBLE, 1},
    {"TA3", 9, 10, SS_DOUBLE, 1},    {"TA4", 10, 11, SS_DOUBLE, 1},    {"TA5", 11, 12, SS_DOUBLE, 1},
    {"TA6", 12, 13, SS_DOUBLE, 1},   {"TA7", 13, 14, SS_DOUBLE, 1}};

const PersistentDesc kC6Persistents[] = {{"frame", 4, SS_UINT8, 80},     {"lastFrame", 6, SS_UINT8, 80},
                                         {"count", 8, SS_DOUBLE, 1},     {"countHeader", 10, SS_DOUBLE, 1},
                                         {"countBuffer", 12, SS_DOUBLE, 1}, {"buffer", 14, SS_UINT8, 200}};

// The random streams' selectors and states (generator selector, mcg16807,
// shr3cong, twister, normal selector, the normal draw's own state).
const PersistentDesc kC2Persistents[] = {{"method", 4, SS_UINT32, 1}, {"state", 6, SS_UINT32, 1},
                                         {"state", 8, SS_UINT32, 2},  {"state", 10, SS_UINT32, 625},
                                         {"method", 12, SS_UINT32, 1}, {"state", 14, SS_UINT32, 2}};

}  // namespace

const ChartSpec kChart5{
    .machine = &registry::kBrimlow,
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
    .reusable_inputs = 1,
    .reusable_outputs = 1,
    .body = c5_Brimlow_body,
    .descriptions = nullptr,
    .set_work_widths = set_work_widths_of<kChart5>,
    .start = start_of<kChart5>,
};

const ChartSpec kChart6{
    .machine = &registry::kBrimlow,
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
    .reusable_inputs = 1,
    .reusable_outputs = 1,
    .body = nullptr,
    .descriptions = nullptr,
    .set_work_widths = set_work_widths_of<kChart6>,
    .start = start_of<kChart6>,
};

const ChartSpec kChart7{
    .machine = &registry::kBrimlow,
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
    .reusable_inputs = 1,
    .reusable_outputs = 1,
    .body = nullptr,
    .descriptions = nullptr,
    .set_work_widths = set_work_widths_of<kChart7>,
    .start = start_of<kChart7>,
};

const ChartSpec kChart2{
    .machine = &registry::kMarrowfield,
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
    .reusable_inputs = 3,
    .reusable_outputs = 14,
    .body = nullptr,
    .descriptions = nullptr,
    .set_work_widths = set_work_widths_of<kChart2>,
    .start = start_of<kChart2>,
};

}  // namespace chart
