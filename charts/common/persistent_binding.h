// A body's persistent variables, bound straight to their work vectors. The
// definition types and places each one at compile time, and the step's
// binding check has made sure the block holds the definition's work
// vectors, so binding costs no check at run time.
#pragma once

#include "charts/common/chart_step.h"
#include "charts/common/symbol_converters.h"

namespace chart {

// The persistent variable of the chart whose value lies in work vector
// `Index`; its not-empty flag follows.
template <const ChartDefinition& Def, int Index>
auto persistent(const Step& s) {
  static_assert(Index >= kFirstPersistent && Index + 1 < static_cast<int>(Def.work_vectors.size()));
  static_assert(Def.work_vectors[Index + 1].type == SS_BOOLEAN && Def.work_vectors[Index + 1].width == 1);
  using T = typename element_of<Def.work_vectors[Index].type>::type;
  return Persistent<T>{s.bound<T>(Index), s.bound<bool>(Index + 1)};
}

}  // namespace chart
