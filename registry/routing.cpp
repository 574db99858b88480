// Routing of the chart methods (set work widths, start, process
// parameters) by machine name and chart file number.
#include "registry/routing.h"

#include <cstring>

#include "charts/common/dispatchers.h"
#include "sfun_methods.h"
#include "registry/machines.h"

int Brimlow_method_dispatcher(SimStruct* S, int chartFileNumber, const char*, int method, void* data) {
  switch (chartFileNumber) {
    case 5: c5_Brimlow_method_dispatcher(S, method, data); return 1;
    case 6: c6_Brimlow_method_dispatcher(S, method, data); return 1;
    case 7: c7_Brimlow_method_dispatcher(S, method, data); return 1;
    default: return 0;
  }
}

int Marrowfield_method_dispatcher(SimStruct* S, int chartFileNumber, const char*, int method, void* data) {
  if (chartFileNumber != 2) return 0;
  c2_Marrowfield_method_dispatcher(S, method, data);
  return 1;
}

int machine_method_dispatcher(SimStruct* S, const char* machine, int chartFileNumber, const char* specialization,
                              int method, void* data) {
  if (std::strcmp(machine, "Brimlow") == 0)
    return Brimlow_method_dispatcher(S, chartFileNumber, specialization, method, data);
  if (std::strcmp(machine, "Marrowfield") == 0)
    return Marrowfield_method_dispatcher(S, chartFileNumber, specialization, method, data);
  return 0;
}

namespace {
const sf_machine_hooks kMachineHooks{machine_method_dispatcher, machines_initialize, machines_terminate};
}  // namespace

void install_block_methods(SimStruct* S, int flag) {
  if (flag == SS_METHOD_SET_WORK_WIDTHS) sf_install_block_methods(S, &kMachineHooks);
}
