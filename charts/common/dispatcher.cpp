// The method dispatchers: set work widths, start and process parameters;
// any other method code stops with the dispatcher's own text.
#include "charts/common/dispatchers.h"

#include "charts/common/chart_spec.h"
#include "charts/common/lifecycle.h"

namespace chart {
namespace {

// The spec carries all that differs between charts, so one switch serves the four. A method
// handled here needs its own case, as every other code ends in the default.
void dispatch(const ChartSpec& chart_spec, SimStruct* S, unsigned method) {
  switch (method) {
    case SS_METHOD_SET_WORK_WIDTHS: set_work_widths(chart_spec, S); break;
    case SS_METHOD_START: start(chart_spec, S); break;
    case SS_METHOD_PROCESS_PARAMETERS: process_parameters(chart_spec, S); break;
    default:
      sf_error_stop("Stateflow Internal Error:\nError calling %s.\nCan't handle method %d.\n",
                    chart_spec.def->dispatcher_name, static_cast<int>(method));
  }
}

}  // namespace
}  // namespace chart

// These wrappers stand outside the namespace to match their declarations in dispatchers.h. Each
// one ties a chart's spec to the shared switch and ignores the data pointer, which none of the
// three methods is given.
void c5_Brimlow_method_dispatcher(SimStruct* S, unsigned method, void*) { chart::dispatch(chart::kChart5, S, method); }
void c6_Brimlow_method_dispatcher(SimStruct* S, unsigned method, void*) { chart::dispatch(chart::kChart6, S, method); }
void c7_Brimlow_method_dispatcher(SimStruct* S, unsigned method, void*) { chart::dispatch(chart::kChart7, S, method); }
void c2_Marrowfield_method_dispatcher(SimStruct* S, unsigned method, void*) {
  chart::dispatch(chart::kChart2, S, method);
}
