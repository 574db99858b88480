// What each chart tells the host's tools about itself: its checksum, its
// test point, its autoinheritance description (all three from its
// definition) and the library functions its script was compiled against. Every record is built afresh on request and
// handed to the caller, who owns it.
#pragma once

#include <cstdint>
#include <span>

#include "charts/common/chart_spec.h"
#include "mx_array.h"

namespace chart {

// One library function the chart's script resolved at build time. Paths
// leave out the library root "[ILXE]$matlabroot$/toolbox/eml/lib/matlab/",
// which the table builder puts in front; an empty context is a call from
// the chart's own script.
struct ResolvedFunction {
  const char* context;
  const char* name;
  const char* dominant_type;
  const char* resolved;
  uint32_t file_time_lo;
  uint32_t file_time_hi;
  uint32_t m_file_time_lo;
  uint32_t m_file_time_hi;
};

using ResolvedRows = std::span<const ResolvedFunction>;

struct ResolvedFunctionTable {
  // Filled in this order into one table; no parts means the chart resolved
  // nothing and its table is a 0-by-1 double array.
  std::span<const ResolvedRows> parts;
};

extern const ResolvedFunctionTable kC5ResolvedFunctions;
extern const ResolvedFunctionTable kC6ResolvedFunctions;
extern const ResolvedFunctionTable kC7ResolvedFunctions;
extern const ResolvedFunctionTable kC2ResolvedFunctions;

// Writes the chart's four checksum numbers into a 1-by-4 double array.
void write_check_sum(const ChartDefinition& def, mxArray* checksum);

// The 1-by-1 struct "varName", "path" of the chart's activity flag, decoded
// by the host; a failing decode stops.
mxArray* testpoint_info(const ChartDefinition& def);

// The 1-by-1 struct "checksum", "inputs", "parameters", "outputs", "locals".
mxArray* autoinheritance_info(const ChartDefinition& def);

// The n-by-1 struct array "nameCaptureInfo", finished by the host's name
// capture step; a chart without resolved functions gives a 0-by-1 double.
mxArray* resolved_functions_info(const ChartSpec& chart_spec);

}  // namespace chart
