// A coverage report of a run, as JSON with named fields: for every block,
// every coverage point its chart registered with the debugger (reached or
// not) under the chart's own names (machine, chart, kind, number, the
// script line it belongs to), each outcome's count, and totals per kind.
//
//   {"about": ..., "blocks": [{"block", "machine", "chart", "function",
//     "points": [{"kind", "number", "line", "outcomes": [{"outcome", "count"}],
//                 conditions: "compound_decision"; compound decisions:
//                 "conditions", "combinations" [{"conditions" ("TF-"),
//                 "outcome", "count"}], "conditions_shown"}],
//     "totals": {KIND: {"outcomes", "reached", "percent"}}}],
//    "totals": {KIND: ...}}
//
// The kinds are "function", "decision", "condition", "compound decision"
// and "loop". A compound decision's totals also count its conditions and
// those that the combinations seen show to decide the outcome alone
// ("conditions", "conditions_shown", "conditions_percent"). The report
// reads the host's registrations, so it is made before the blocks
// terminate.
#pragma once

#include <nlohmann/json.hpp>

namespace sim {

nlohmann::ordered_json coverage_report();

}  // namespace sim
