#include "host/arrays/host_inspect.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void abort_on_fault(const char* text) {
  std::fprintf(stderr, "host fault: %s\n", text);
  std::abort();
}

host_fault_handler fault_handler = nullptr;
int fail_countdown[HOST_FAIL_KINDS] = {};

}  // namespace

extern "C" host_fault_handler host_set_fault_handler(host_fault_handler handler) {
  host_fault_handler previous = fault_handler;
  fault_handler = handler;
  return previous;
}

extern "C" void host_fault(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (fault_handler) fault_handler(text);
  abort_on_fault(text);  // a handler that returns still ends here
}

extern "C" void host_fail_after(host_fail_kind kind, int n) {
  if (kind >= 0 && kind < HOST_FAIL_KINDS) fail_countdown[kind] = n > 0 ? n : 0;
}

extern "C" bool host_fail_now(host_fail_kind kind) {
  if (kind < 0 || kind >= HOST_FAIL_KINDS || fail_countdown[kind] == 0) return false;
  return --fail_countdown[kind] == 0;
}
