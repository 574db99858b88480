// The host services the module calls, seen one by one while a listener is
// set (a call log's detail): named-function calls, debugger calls and
// coverage hits. Each traced service tests the listener before it builds
// any text, so tracing costs one test when nobody listens.
#pragma once

#include <functional>
#include <string>

namespace host {

using ServiceListener = std::function<void(const std::string& call)>;
extern ServiceListener* service_listener;

inline bool tracing_services() { return service_listener != nullptr; }

// Passes the call, as printf formats it ("sf_cov_hit(decision 6, outcome 1)"), to the listener.
void trace_service(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host
