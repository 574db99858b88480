// The chart's data work vectors: registered from the definition's encoded
// list, checked against the definition wherever the chart binds them, and
// compared with what code generation registered.
#pragma once

#include <cstdint>
#include <cstring>

#include "charts/common/chart_spec.h"

namespace chart {

// Registers the chart's data work vectors from its encoded list: one work
// vector per element, of the element's "type" and the product of its "size".
void register_work_vectors(const ChartDefinition& def, SimStruct* S);

// Stops when code generation registered other persistent variables than
// simulation does; acts only under code generation or external mode.
void check_persistent_variables(const ChartSpec& spec, SimStruct* S);

// Stops at the first work vector that is missing or of another type or
// width than the definition's; returns when there is none.
void stop_on_work_vector_difference(const ChartDefinition& def, SimStruct* S, const ssDWorkTable& table);

static_assert(sizeof(ssDWorkShape) == sizeof(uint64_t) && sizeof(WorkVectorData) == sizeof(uint64_t));

// The block holds at least the chart's work vectors, each of the type and
// width the definition gives: one compare per work vector, so a chart
// never reads or writes outside one.
inline void check_work_vectors(const ChartDefinition& def, SimStruct* S, const ssDWorkTable& table) {
  const size_t n = def.work_vectors.size();
  if (static_cast<size_t>(table.count) < n) stop_on_work_vector_difference(def, S, table);
  // Work vectors come in pairs (four common ones, then value and flag per
  // persistent variable), so two are compared at a time.
  using Pair = unsigned __int128;
  Pair differ = n % 2;
  for (size_t i = 0; i + 1 < n; i += 2) {
    Pair registered, expected;
    std::memcpy(&registered, table.shapes + i, sizeof registered);
    std::memcpy(&expected, def.work_vectors.data() + i, sizeof expected);
    differ |= registered ^ expected;
  }
  if (differ) stop_on_work_vector_difference(def, S, table);
}

}  // namespace chart
