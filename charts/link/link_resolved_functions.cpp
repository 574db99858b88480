// The library functions that the three link charts' scripts resolved
// (chart 6's resolved none). The decoder and the encoder both go through
// typecast, so the encoder's table reuses the decoder's rows.
#include "charts/common/descriptions.h"

namespace chart {
namespace {

constexpr ResolvedFunction kC5Rows[] = {
    {"", "mtimes", "double", "ops/mtimes.m", 1289544892u, 0, 0, 0},
    {"", "typecast", "uint8", "datatypes/typecast.m", 1323195776u, 0, 0, 0},
    {"datatypes/typecast.m!bytes_per_element", "eml_int_nbits", "char", "eml/eml_int_nbits.m", 1323195778u, 0, 0, 0},
    {"datatypes/typecast.m!bytes_per_element", "eml_index_rdivide", "uint8", "eml/eml_index_rdivide.m", 1286843980u,
     0, 0, 0},
    {"eml/eml_index_rdivide.m", "eml_index_class", "", "eml/eml_index_class.m", 1323195778u, 0, 0, 0},
    {"datatypes/typecast.m!bytes_per_element", "eml_float_nbits", "char", "eml/eml_float_nbits.m", 1307676442u, 0, 0,
     0},
    {"eml/eml_float_nbits.m", "eml_float_model", "char", "eml/eml_float_model.m", 1326753196u, 0, 0, 0},
    {"datatypes/typecast.m!bytes_per_element", "eml_index_rdivide", "int32", "eml/eml_index_rdivide.m", 1286843980u,
     0, 0, 0},
    {"datatypes/typecast.m", "eml_index_times", "double", "eml/eml_index_times.m", 1286843980u, 0, 0, 0},
    {"eml/eml_index_times.m", "eml_index_class", "", "eml/eml_index_class.m", 1323195778u, 0, 0, 0},
    {"datatypes/typecast.m", "eml_index_rdivide", "coder.internal.indexInt", "eml/eml_index_rdivide.m", 1286843980u,
     0, 0, 0},
    {"datatypes/typecast.m", "eml_index_times", "coder.internal.indexInt", "eml/eml_index_times.m", 1286843980u, 0,
     0, 0},
};

// Rows first to last of the decoder's table, counted from 1.
constexpr ResolvedRows c5_rows(size_t first, size_t last) {
  return ResolvedRows(kC5Rows).subspan(first - 1, last - first + 1);
}

constexpr ResolvedFunction kC7Typecast[] = {
    {"", "typecast", "double", "datatypes/typecast.m", 1323195776u, 0, 0, 0},
};

constexpr ResolvedRows kC5Parts[] = {kC5Rows};
constexpr ResolvedRows kC7Parts[] = {kC7Typecast,  c5_rows(6, 8),   c5_rows(5, 5),
                                     c5_rows(3, 4), c5_rows(9, 12), c5_rows(2, 2)};

}  // namespace

constinit const ResolvedFunctionTable kC5ResolvedFunctions{kC5Parts};
constinit const ResolvedFunctionTable kC6ResolvedFunctions{};
constinit const ResolvedFunctionTable kC7ResolvedFunctions{kC7Parts};

}  // namespace chart
