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
void check_persistent_variables(const ChartSpec& chart_spec, SimStruct* S);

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
// one. Each work vector's type and width are compared once, two at a
// time: the four common ones, then value and flag of each persistent
// variable. A list shorter than four or of odd length would take the slow
// road, which compares one by one.
inline void check_work_vectors(const ChartDefinition& def, SimStruct* S, const ssDWorkTable& table) {
  const size_t n = def.work_vectors.size();
  if (static_cast<size_t>(table.count) < n) stop_on_work_vector_difference(def, S, table);
  using Pair = unsigned __int128;
  auto pair_difference = [&](size_t i) {
    Pair registered, expected;
    std::memcpy(&registered, table.shapes + i, sizeof registered);
    std::memcpy(&expected, def.work_vectors.data() + i, sizeof expected);
    return registered ^ expected;
  };
  Pair differ = (n % 2) | (n < kFirstPersistent);
  if (!differ) differ = pair_difference(0) | pair_difference(2);
  for (size_t i = kFirstPersistent; i + 1 < n; i += 2) differ |= pair_difference(i);
  if (differ) stop_on_work_vector_difference(def, S, table);
}

}  // namespace chart
