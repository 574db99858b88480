// Offering a command-road call to handlers: in turn until one answers, or to
// the one machine that the call names.
#pragma once

#include <span>

#include "mx_array.h"
#include "registry/machine_charts.h"

namespace registry {

// 1 answered, 0 not recognised; an answer goes to plhs[0].
using QueryHandler = int (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// Offers the call to each handler in turn until one answers. A handler that
// answers 0 may have set plhs[0] on its way; that value is destroyed and
// plhs[0] put back, so the next handler starts afresh and a call that nobody
// answers leaves nothing behind.
int offer_in_turn(std::span<const QueryHandler> handlers, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

struct MachineHandler {
  const MachineCharts* machine;
  QueryHandler handler;
};

// Gives the argument list to the handler of the machine that `name` reads
// as (128 characters); 0 when it names none of them.
int offer_to_named_machine(std::span<const MachineHandler> machines, const mxArray* name, int nlhs, mxArray* plhs[],
                           int count, const mxArray* list[]);

}  // namespace registry
