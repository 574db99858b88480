/*
 * Formats a service call into a fixed buffer, cut at 511 characters, and hands it to the listener
 * if one is set.
 */
#include "host/runtime/service_trace.h"

#include <cstdarg>
#include <cstdio>

namespace host {

ServiceListener* service_listener = nullptr;

void trace_service(const char* format, ...) {
  if (!service_listener) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  (*service_listener)(text);
}

}  // namespace host
