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

// Failures on demand: the n-th next call of the kind fails (1 = the next
// one); 0 disarms it.
typedef enum {
  HOST_FAIL_ALLOCATION = 0,  // mxCalloc gives no memory
  HOST_FAIL_MATLAB_CALL = 1, // mexCallMATLAB fails as if the function had raised an error
  HOST_FAIL_KINDS = 2
} host_fail_kind;
void host_fail_after(host_fail_kind kind, int n);
// True when the armed failure of this kind fires now (counts down).
bool host_fail_now(host_fail_kind kind);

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
