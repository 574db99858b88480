// The current simulation time, shared by every chart and machine: the
// gateway, initialise, enable and disable set it from the host's time,
// and the debugger hooks report it.
#pragma once

namespace chart {

inline double simulation_time = 0.0;
inline double& current_time() { return simulation_time; }

}  // namespace chart
