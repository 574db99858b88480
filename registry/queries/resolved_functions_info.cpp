// "get_eml_resolved_functions_info", machine name, chart file number: a
// duplicate of the chart's resolved-function table, built for the call.
#include "charts/common/descriptions.h"
#include "owned_array.h"
#include "registry/queries/arguments.h"
#include "registry/queries/handler_chain.h"
#include "registry/queries/query_handlers.h"
#include "registry/machine_charts.h"

namespace registry {
namespace {


// The built table belongs to the OwnedArray and goes with it on return, so the caller gets a
// duplicate that outlives it.
mxArray* duplicate_of_table(const chart::ChartSpec& chart_spec) {
  host::OwnedArray table(chart::resolved_functions_info(chart_spec));
  return mxDuplicateArray(table.get());
}

// The command name has 31 characters and needs 32 with its closing zero, which the 64-byte buffer
// holds. An unknown chart is answered with an empty matrix, not refused.
int get_resolved_functions_info(const MachineCharts& machine, mxArray* plhs[], int count, const mxArray* list[]) {
  if (count < 2 || !reads_as<64>(list[0], "get_eml_resolved_functions_info")) return 0;
  const chart::ChartSpec* c = find_chart(machine, read_number(list[1]));
  plhs[0] = c ? duplicate_of_table(*c) : no_chart_answer();
  return 1;
}

// Pairs each machine with its handler; the name in the call is compared with the machine's own
// name to choose one.
constexpr MachineHandler kMachines[] = {{&kBrimlowCharts, Brimlow_get_eml_resolved_functions_info},
                                        {&kMarrowfieldCharts, Marrowfield_get_eml_resolved_functions_info}};

}  // namespace
}  // namespace registry

using namespace registry;

int handle_get_eml_resolved_functions_info(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The count comes first, since prhs[0] to prhs[2] are read from here on.
  if (nrhs < 3 || !is_text(prhs[0]) || !is_text(prhs[1]) ||
      !reads_as<64>(prhs[0], "get_eml_resolved_functions_info"))
    return 0;
  // Without the machine name the chart number moves from prhs[2] to list[1], where
  // get_resolved_functions_info reads it. The list only borrows the arguments.
  const mxArray* list[] = {prhs[0], prhs[2]};
  return offer_to_named_machine(kMachines, prhs[1], nlhs, plhs, 2, list);
}

int Brimlow_get_eml_resolved_functions_info(int, mxArray* plhs[], int count, const mxArray* list[]) {
  return get_resolved_functions_info(kBrimlowCharts, plhs, count, list);
}

int Marrowfield_get_eml_resolved_functions_info(int, mxArray* plhs[], int count, const mxArray* list[]) {
  return get_resolved_functions_info(kMarrowfieldCharts, plhs, count, list);
}
