/*
 * Ties each machine's name to a fixed table of chart pointers, which find_chart scans in order for
 * a chart file number.
 */
#include "registry/machine_charts.h"

namespace registry {
namespace {

const chart::ChartSpec* const kBrimlow[] = {&chart::kChart5, &chart::kChart6, &chart::kChart7};
const chart::ChartSpec* const kMarrowfield[] = {&chart::kChart2};

}  // namespace

// constinit has the compiler fill these in, so start-up code elsewhere cannot meet an empty chart
// list.
constinit const MachineCharts kBrimlowCharts{"Brimlow", kBrimlow};
constinit const MachineCharts kMarrowfieldCharts{"Marrowfield", kMarrowfield};

const chart::ChartSpec* find_chart(const MachineCharts& machine, int32_t chart_file_number) {
  for (const chart::ChartSpec* c : machine.charts) {
    if (c->def->chart_file_number == chart_file_number) return c;
  }
  return nullptr;
}

}  // namespace registry
