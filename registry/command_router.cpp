// The command road: the run-time's debugger commands first, then the
// machines' query handlers in a fixed order.
#include "registry/command_router.h"

#include "sf_runtime.h"
#include "registry/queries/handler_chain.h"
#include "registry/queries/query_handlers.h"

namespace {

constexpr registry::QueryHandler kHandlers[] = {
    sf_debug_api,
    handle_get_testpoint_info,
    handle_sf_get_check_sum,
    handle_sf_mex_unlock,
    handle_get_autoinheritance_info,
    handle_get_eml_resolved_functions_info,
};

}  // namespace

int command_router(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The platform always passes room for one answer; a caller that passes
  // none gets its answer destroyed rather than written through null.
  mxArray* spare = nullptr;
  mxArray** answers = plhs ? plhs : &spare;
  int answered = registry::offer_in_turn(kHandlers, nlhs, answers, nrhs, prhs);
  mxDestroyArray(spare);
  return answered;
}
