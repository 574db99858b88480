// The machines as the queries see them: each one's name and charts.
#pragma once

#include <cstdint>
#include <span>

#include "charts/common/chart_spec.h"

namespace registry {

struct QueryMachine {
  const char* name;
  std::span<const chart::ChartSpec* const> charts;
};

extern const QueryMachine kBrimlowQueries;
extern const QueryMachine kMarrowfieldQueries;

// The machine's chart of that file number, or null.
const chart::ChartSpec* find_chart(const QueryMachine& machine, int32_t chart_file_number);

// The answer for a chart file number that is none of the machine's charts.
inline mxArray* no_chart_answer() { return mxCreateDoubleMatrix_730(0, 0, mxREAL); }

}  // namespace registry
