// "get_testpoint_info", machine name, chart file number: the chart's one
// test point, its activity flag.
#include "charts/common/descriptions.h"
#include "registry/queries/arguments.h"
#include "registry/queries/handler_chain.h"
#include "registry/queries/query_handlers.h"
#include "registry/machine_charts.h"

namespace registry {
namespace {

// Each machine checks the name itself, so a call for the other one gets 0 with plhs[0] untouched.
// Once the name fits, the call is answered, with an empty matrix if the chart is unknown.
int get_testpoint_info(const MachineCharts& machine, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 3 || !reads_as<32>(prhs[0], "get_testpoint_info") || !reads_as<128>(prhs[1], machine.name)) return 0;
  const chart::ChartSpec* c = find_chart(machine, read_number(prhs[2]));
  plhs[0] = c ? chart::testpoint_info(*c->def) : no_chart_answer();
  return 1;
}

// The two names differ, so at most one handler accepts a call and their order does not change the
// answer. A name that fits neither gives 0.
constexpr QueryHandler kMachines[] = {Brimlow_get_testpoint_info, Marrowfield_get_testpoint_info};

}  // namespace
}  // namespace registry

using namespace registry;

int handle_get_testpoint_info(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  return offer_in_turn(kMachines, nlhs, plhs, nrhs, prhs);
}

int Brimlow_get_testpoint_info(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  return get_testpoint_info(kBrimlowCharts, plhs, nrhs, prhs);
}

int Marrowfield_get_testpoint_info(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  return get_testpoint_info(kMarrowfieldCharts, plhs, nrhs, prhs);
}
