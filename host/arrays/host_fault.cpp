/*
 * Formats a misuse report, offers it to the installed handler and aborts if that returns.
 * Separately, it keeps one armed failure for the process: host_fail_on replaces the whole record,
 * and host_fail_now counts matching calls against it and decides which ones fail.
 */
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

// The armed failure: which kinds count, the call that fails first, and
// whether the ones after it fail too.
struct ArmedFailure {
  unsigned mask = 0;
  int k = 0;
  host_fail_mode mode = HOST_FAIL_TRANSIENT;
  int calls = 0;
  bool fired = false;
};
ArmedFailure armed;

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
  // The handler may leave by throwing, so va_end has to come before this call.
  if (fault_handler) fault_handler(text);
  abort_on_fault(text);  // a handler that returns still ends here
}

extern "C" void host_fail_on(unsigned mask, int k, host_fail_mode mode) {
  armed = ArmedFailure{};
  // The record was reset just above, so returning here leaves nothing armed.
  if (k <= 0 || (mask & HOST_FAIL_ALL_KINDS) == 0) return;
  armed.mask = mask & HOST_FAIL_ALL_KINDS;
  armed.k = k;
  armed.mode = mode;
}

extern "C" void host_fail_after(host_fail_kind kind, int n) {
  // The range test comes first because the mask shifts by kind.
  if (kind >= 0 && kind < HOST_FAIL_KINDS) host_fail_on(HOST_FAIL_MASK(kind), n, HOST_FAIL_TRANSIENT);
}

extern "C" void host_fail_disarm(void) { armed = ArmedFailure{}; }

extern "C" bool host_fail_now(host_fail_kind kind) {
  // Disarmed means an empty mask, so such calls return here uncounted.
  if (kind < 0 || kind >= HOST_FAIL_KINDS || !(armed.mask & HOST_FAIL_MASK(kind))) return false;
  // All masked kinds share this counter. With k = 2, a transient failure hits call 2 only; a
  // persistent one hits calls 2, 3 and onward.
  int call = ++armed.calls;
  bool fails = call == armed.k || (armed.mode == HOST_FAIL_PERSISTENT && call > armed.k);
  if (fails) armed.fired = true;
  return fails;
}

extern "C" int host_fail_calls(void) { return armed.calls; }
extern "C" bool host_fail_fired(void) { return armed.fired; }

extern "C" const char* host_fail_kind_name(host_fail_kind kind) {
  switch (kind) {
    case HOST_FAIL_ALLOCATION: return "allocation";
    case HOST_FAIL_MATLAB_CALL: return "mexCallMATLAB";
    case HOST_FAIL_ARRAY: return "array creation";
    case HOST_FAIL_NAMED_FUNCTION: return "named function";
    case HOST_FAIL_DEBUGGER: return "debugger";
    case HOST_FAIL_COVERAGE: return "coverage";
    case HOST_FAIL_FILE_WRITE: return "file write";
    default: return "unknown";
  }
}
