// The chart's data work vectors: registered from the definition's encoded
// list, checked against the definition wherever the chart binds them, and
// compared with what code generation registered.
#pragma once

#include <cstddef>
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

// The host's record of a registered work vector and the definition's are
// compared byte for byte, so they must lie alike.
static_assert(sizeof(ssDWorkShape) == sizeof(WorkVectorData) && sizeof(WorkVectorData) == sizeof(uint64_t));
static_assert(offsetof(ssDWorkShape, type) == offsetof(WorkVectorData, type) &&
              offsetof(ssDWorkShape, width) == offsetof(WorkVectorData, width));

// The block holds at least the chart's work vectors, each of the type and
// width the definition gives, so a chart never reads or writes outside
// one. Each work vector's type and width are compared once; they come in
// pairs (the four common ones, then value and flag of each persistent
// variable), so two at a time. A list of odd length would take the slow
// road, which compares one by one.
inline void check_work_vectors(const ChartDefinition& def, SimStruct* S, const ssDWorkTable& table) {
  const size_t n = def.work_vectors.size();
  if (static_cast<size_t>(table.count) < n) stop_on_work_vector_difference(def, S, table);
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
