// Debugger and coverage calls that fail on demand stop as the run-time's own
// failures do: with an error stop that names the call.
#pragma once

#include "host/arrays/host_inspect.h"
#include "sf_runtime.h"

namespace host {

inline void fail_if_injected(host_fail_kind kind, const char* call) {
  if (host_fail_now(kind)) sf_error_stop("Injected failure of the %s call %s.", host_fail_kind_name(kind), call);
}

}  // namespace host
