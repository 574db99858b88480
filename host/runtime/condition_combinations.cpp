// The coverage recorder's condition vectors. A compound decision reports
// its conditions one by one, left to right, and then its own outcome; the
// recorder keeps the conditions until then. A condition whose number does
// not follow the last one kept begins a new evaluation, so conditions left
// behind by a stop inside a decision are never counted with the next one.
#include "host/runtime/runtime_state.h"

namespace host {

void record_combination(const sf_numbers& n, int kind, int script, int point, int outcome) {
  auto& rt = runtime();
  ConditionVector& pending = rt.pending_conditions;
  if (kind == SF_COV_CONDITION) {
    if (!pending.empty() && point <= pending.back().first) pending.clear();
    pending.emplace_back(point, outcome);
  } else if (kind == SF_COV_MCDC) {
    ++rt.combinations[{n.machine, n.chart, n.instance, script, point, outcome, pending}];
    pending.clear();
  }
}

}  // namespace host
