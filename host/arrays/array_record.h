// The array value itself, as the host builds it, and the check that a
// pointer is a live one: a range and a tag compare inline, a call out only
// to refuse. The module sees only the accessors of mx_array.h.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "host/arrays/record_pool.h"
#include "mx_array.h"

struct mxArray_tag {
  mxClassID cls = mxDOUBLE_CLASS;
  std::vector<mwSize> dims{0, 0};
  std::vector<unsigned char> bytes;     // numeric, logical, char elements
  std::vector<std::string> fields;      // struct field names
  std::vector<mxArray*> values;         // struct: element-major, field-minor; cell: elements
  const mxArray* owner = nullptr;       // the struct or cell that holds this value
  bool persistent = false;
};

namespace host {

// The pool of array values; every live value's slot header carries the tag.
inline constexpr uint64_t kArrayTag = 0x6D78417272617931ull;
using ArrayPool = FixedRecordPool<sizeof(mxArray_tag), kArrayTag>;
extern ArrayPool array_records;

// A fault that names the call: no value, or one that is not live.
[[noreturn]] void refuse_array(const mxArray* a, const char* call);

__attribute__((always_inline)) inline const mxArray* checked(const mxArray* a, const char* call) {
  if (__builtin_expect(!array_records.live(a), 0)) refuse_array(a, call);
  return a;
}
__attribute__((always_inline)) inline mxArray* checked(mxArray* a, const char* call) {
  checked(static_cast<const mxArray*>(a), call);
  return a;
}

// The first element of a live numeric, non-empty value as a double; false
// for any other value.
inline bool array_number(const mxArray* a, double* out) {
  checked(a, "host_array_number");
  if (a->cls < mxDOUBLE_CLASS || a->cls > mxUINT64_CLASS || a->bytes.empty()) return false;
  if (a->cls == mxDOUBLE_CLASS) std::memcpy(out, a->bytes.data(), sizeof *out);
  else *out = mxGetScalar(a);
  return true;
}

}  // namespace host
