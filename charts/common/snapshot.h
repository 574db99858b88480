// The simulation-state snapshot of a block: its outputs, persistent
// variables (empty while their not-empty flag is false) and activity byte,
// converted to and from the host's form by "sfprivate".
#pragma once

#include "charts/common/chart_spec.h"

namespace chart {

mxArray* get_sim_state(SimStruct* S);
void set_sim_state(SimStruct* S, const mxArray* state);
// The snapshot description of the chart: "chartChecksum" and "varInfo".
mxArray* sim_state_info(const ChartDefinition& def);

template <const ChartDefinition& Def>
mxArray* sim_state_info_of() { return sim_state_info(Def); }

// The raw snapshot (an n-by-1 cell) and its apply, which sets restoredFlag
// first and stops at the first element of the wrong class or size. Both
// stop first when the block's work vectors are not the chart's.
mxArray* build_raw_snapshot(const ChartDefinition& def, SimStruct* S);
void apply_raw_snapshot(const ChartDefinition& def, SimStruct* S, const mxArray* raw);

}  // namespace chart
