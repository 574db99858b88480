// "get_autoinheritance_info", machine name, chart file number, checksum
// text: the chart's interface, only under its own autoinheritance checksum.
#include "charts/common/descriptions.h"
#include "registry/queries/arguments.h"
#include "registry/queries/handler_chain.h"
#include "registry/queries/query_handlers.h"
#include "registry/machine_charts.h"

namespace registry {
namespace {

// A recognised command is always answered with 1. An unknown chart and a wrong checksum give the
// same empty 0x0 matrix, so the caller cannot tell them apart.
int get_autoinheritance_info(const MachineCharts& machine, mxArray* plhs[], int count, const mxArray* list[]) {
  if (count < 3 || !reads_as<32>(list[0], "get_autoinheritance_info")) return 0;
  TextArgument<64> checksum(list[2]);
  const chart::ChartSpec* c = find_chart(machine, read_number(list[1]));
  // c is tested first, since an unknown number leaves it null. A checksum argument that is not
  // text never matches.
  bool matches = c && checksum.equals(c->def->autoinheritance_checksum);
  plhs[0] = matches ? chart::autoinheritance_info(*c->def) : no_chart_answer();
  return 1;
}

constexpr MachineHandler kMachines[] = {{&kBrimlowCharts, Brimlow_get_autoinheritance_info},
                                        {&kMarrowfieldCharts, Marrowfield_get_autoinheritance_info}};

}  // namespace
}  // namespace registry

using namespace registry;

int handle_get_autoinheritance_info(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The count is checked first because the arguments up to prhs[3] are read below.
  if (nrhs < 4 || !is_text(prhs[0]) || !is_text(prhs[1]) || !reads_as<64>(prhs[0], "get_autoinheritance_info"))
    return 0;
  // The machine name is left out, having served to pick the handler, so the chart number moves
  // from prhs[2] to list[1] and the checksum text from prhs[3] to list[2].
  const mxArray* list[] = {prhs[0], prhs[2], prhs[3]};
  return offer_to_named_machine(kMachines, prhs[1], nlhs, plhs, 3, list);
}

int Brimlow_get_autoinheritance_info(int, mxArray* plhs[], int count, const mxArray* list[]) {
  return get_autoinheritance_info(kBrimlowCharts, plhs, count, list);
}

int Marrowfield_get_autoinheritance_info(int, mxArray* plhs[], int count, const mxArray* list[]) {
  return get_autoinheritance_info(kMarrowfieldCharts, plhs, count, list);
}
