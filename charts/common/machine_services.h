// What a chart needs of the machine that holds it: the number its debugger
// registration gave out, and its cached optimisation info. The registry
// defines one record per machine; the charts see only this header of it.
#pragma once

#include <cstdint>

#include "mx_array.h"

namespace chart {

struct MachineServices {
  uint32_t* machine_number;              // from the machine's debugger registration
  mxArray* (*load_optimization_info)();  // cached, persistent
  void (*unload_optimization_info)();
};

extern const MachineServices kBrimlowMachine;
extern const MachineServices kMarrowfieldMachine;

}  // namespace chart
