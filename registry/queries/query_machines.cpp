/*
 * Holds a name and a chart table for each machine and finds a chart by scanning its table for the
 * file number.
 */
#include "registry/queries/query_machines.h"

namespace registry {
namespace {

const chart::ChartSpec* const kBrimlowCharts[] = {&chart::kChart5, &chart::kChart6, &chart::kChart7};
const chart::ChartSpec* const kMarrowfieldCharts[] = {&chart::kChart2};

}  // namespace

// Filled in at compile time, so the spans are valid before any start-up code runs.
constinit const QueryMachine kBrimlowQueries{"Brimlow", kBrimlowCharts};
constinit const QueryMachine kMarrowfieldQueries{"Marrowfield", kMarrowfieldCharts};

const chart::ChartSpec* find_chart(const QueryMachine& machine, int32_t chart_file_number) {
  for (const chart::ChartSpec* c : machine.charts) {
    if (c->chart_file_number == chart_file_number) return c;
  }
  return nullptr;
}

}  // namespace registry
