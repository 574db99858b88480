// What the host lets tests and tools see of itself, beyond the platform's
// own calls: live-value counts, faults, and failures injected on demand.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Values alive now that no struct or cell owns (each such value counts
// once, whatever it holds), and how many of those were made persistent.
size_t host_live_arrays(void);
size_t host_persistent_arrays(void);

// A host fault is a misuse of the host's API (a value destroyed twice or
// while a struct owns it, an index out of range). The default handler prints
// the text and aborts; tests install one that throws.
typedef void (*host_fault_handler)(const char* text);
host_fault_handler host_set_fault_handler(host_fault_handler handler);
[[noreturn]] void host_fault(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Failures on demand, in the manner of a fault-injecting file system: calls
// of the kinds in a mask are counted from the moment a failure is armed, and
// the k-th of them fails (k = 1 is the next one). A transient failure fails
// that one call; a persistent one fails it and every counted call after it.
typedef enum {
  HOST_FAIL_ALLOCATION = 0,      // mxCalloc gives no memory
  HOST_FAIL_MATLAB_CALL = 1,     // mexCallMATLAB fails as if the function had raised an error
  HOST_FAIL_ARRAY = 2,           // creating an array value raises "Out of memory.", as in a MEX call
  HOST_FAIL_NAMED_FUNCTION = 3,  // the run-time's MATLAB call service fails before it calls the function
  HOST_FAIL_DEBUGGER = 4,        // a debugger registration or hook stops with an error
  HOST_FAIL_COVERAGE = 5,        // a coverage declaration or hit stops with an error
  HOST_FAIL_FILE_WRITE = 6,      // a file write of the product library fails as on a full disk
  HOST_FAIL_KINDS = 7
} host_fail_kind;
typedef enum { HOST_FAIL_TRANSIENT = 0, HOST_FAIL_PERSISTENT = 1 } host_fail_mode;

#define HOST_FAIL_MASK(kind) (1u << (kind))
#define HOST_FAIL_ALL_KINDS ((1u << HOST_FAIL_KINDS) - 1u)

// Arms a failure of the k-th counted call of the masked kinds; k = 0 or an
// empty mask disarms it. Arming again replaces what was armed.
void host_fail_on(unsigned mask, int k, host_fail_mode mode);
// The same for one kind, transient: the n-th next call of the kind fails.
void host_fail_after(host_fail_kind kind, int n);
void host_fail_disarm(void);
// True when this call of the kind fails (counts it when its kind is masked).
bool host_fail_now(host_fail_kind kind);
// Counted calls since the failure was armed, and whether it has fired.
int host_fail_calls(void);
bool host_fail_fired(void);
const char* host_fail_kind_name(host_fail_kind kind);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include "mx_array.h"
extern "C" {
#endif
// The name of a class ("double", "uint8", "struct", ...).
const char* host_class_name(mxClassID cls);

// Whether two values have the same class, size, field names and every
// element bit for bit.
bool host_arrays_equal(const mxArray* a, const mxArray* b);
#ifdef __cplusplus
}
#endif
