// Routing of the chart methods (set work widths, start, process
// parameters) by machine name and chart file number.
#include "registry/routing.h"

#include <cstring>

#include "registry/machine_charts.h"
#include "registry/machines.h"
#include "sfun_methods.h"

namespace {

// The machine's chart of that number gets the method; 0 when it has none.
int dispatch_to_chart(const registry::MachineCharts& machine, SimStruct* S, int chartFileNumber, int method,
                      void* data) {
  const chart::ChartSpec* c = registry::find_chart(machine, chartFileNumber);
  if (!c) return 0;
  c->dispatcher(S, static_cast<unsigned>(method), data);
  return 1;
}

}  // namespace

int Brimlow_method_dispatcher(SimStruct* S, int chartFileNumber, const char*, int method, void* data) {
  return dispatch_to_chart(registry::kBrimlowCharts, S, chartFileNumber, method, data);
}

int Marrowfield_method_dispatcher(SimStruct* S, int chartFileNumber, const char*, int method, void* data) {
  return dispatch_to_chart(registry::kMarrowfieldCharts, S, chartFileNumber, method, data);
}

int machine_method_dispatcher(SimStruct* S, const char* machine, int chartFileNumber, const char* specialization,
                              int method, void* data) {
  if (std::strcmp(machine, registry::kBrimlowCharts.name) == 0)
    return Brimlow_method_dispatcher(S, chartFileNumber, specialization, method, data);
  if (std::strcmp(machine, registry::kMarrowfieldCharts.name) == 0)
    return Marrowfield_method_dispatcher(S, chartFileNumber, specialization, method, data);
  return 0;
}

const sf_machine_hooks kMachineHooks{machine_method_dispatcher, machines_initialize, machines_terminate};
