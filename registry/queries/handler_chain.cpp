/*
 * Passes a call to handlers and reports whether one answered, either trying them in order or
 * picking one by machine name.
 */
#include "registry/queries/handler_chain.h"

#include "registry/queries/arguments.h"

namespace registry {

int offer_in_turn(std::span<const QueryHandler> handlers, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  mxArray* before = plhs[0];
  for (QueryHandler handler : handlers) {
    if (handler(nlhs, plhs, nrhs, prhs)) return 1;
    // A changed pointer shows that the refusing handler left an array behind.
    if (plhs[0] != before) {
      mxDestroyArray(plhs[0]);
      plhs[0] = before;
    }
  }
  return 0;
}

int offer_to_named_machine(std::span<const MachineHandler> machines, const mxArray* name, int nlhs, mxArray* plhs[],
                           int count, const mxArray* list[]) {
  TextArgument<128> machine(name);
  for (const MachineHandler& m : machines) {
    // The handler's result is final: after a 0 nothing is cleaned up here.
    if (machine.equals(m.machine->name)) return m.handler(nlhs, plhs, count, list);
  }
  return 0;
}

}  // namespace registry
