// The host's array values. Each value keeps its class, its dimensions, its
// elements (raw bytes for numeric, logical and char classes; owned values for
// structs and cells) and the struct or cell that owns it, if any.
//
// Values live in a record pool: every entry point checks its argument with
// one range compare and one tag compare, so a pointer that is not a live
// value (destroyed already, never made by the host) is caught before it is
// used. A destroyed value's record waits in the pool's quarantine before
// it holds a new value, so a recent double destroy cannot hit a new value.

#include "mx_array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/arrays/array_record.h"
#include "host/arrays/host_inspect.h"
#include "host/arrays/record_pool.h"
#include "host/arrays/text_encoding.h"
#include "host/mex/matlab_error.h"

namespace host {

namespace {
constexpr size_t kMaxArrays = size_t{1} << 26;  // alive at once
constexpr size_t kQuarantine = 4096;            // destroyed values kept from reuse
}  // namespace

// Constant initialisation makes the pool usable before any dynamic initialiser runs, so a static
// object elsewhere may create values.
constinit ArrayPool array_records(kMaxArrays, kQuarantine);

// Kept out of line so that the inlined checks stay small. It prints the pointer but never reads
// through it, since the pointer may lead anywhere.
[[noreturn]] __attribute__((noinline, cold)) void refuse_array(const mxArray* a, const char* call) {
  if (!a) host_fault("%s: no array value", call);
  host_fault("%s: %p is not a live array value (destroyed already?)", call, (const void*)a);
}

}  // namespace host

namespace {

using host::array_records;
using host::checked;

// Counts values without an owner: build adds one, adopt takes one off and adds one for a value it
// displaces, and release takes one off for an unowned value.
size_t unowned_live = 0;
// Counts a subset of unowned_live: marking an owned value persistent is refused, and adopt clears
// the mark when a value gains an owner.
size_t persistent_live = 0;

// Bytes per element, where 0 means a class the numeric creators must refuse. Structs and cells
// report the size of a pointer, so those creators have to exclude them by name as well.
size_t element_size(mxClassID cls) {
  switch (cls) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxLOGICAL_CLASS: return 1;
    case mxCELL_CLASS: case mxSTRUCT_CLASS: return sizeof(mxArray*);
    default: return 0;
  }
}

bool holds_values(const mxArray* a) { return a->cls == mxSTRUCT_CLASS || a->cls == mxCELL_CLASS; }

// One zero dimension makes the whole count 0, as in 3x0x2.
size_t count_of(const std::vector<mwSize>& dims) {
  size_t n = 1;
  for (mwSize d : dims) n *= d;
  return n;
}

// Makes an unowned value with at least two dimensions, so a single dimension of 5 becomes 5x1.
// Elements start as zero bytes and cells as null. A struct's slots are left to the caller, because
// their number depends on the fields, which are not known here.
mxArray* build(mxClassID cls, std::vector<mwSize> dims) {
  while (dims.size() < 2) dims.push_back(1);
  void* room = array_records.take();
  if (!room) throw host::MatlabError("Out of memory.", "MATLAB:nomem");
  // The pool hands out raw room, so the object is constructed in place here and release must run
  // its destructor by hand.
  auto* a = new (room) mxArray_tag();
  a->cls = cls;
  a->dims = std::move(dims);
  size_t n = count_of(a->dims);
  if (cls == mxCELL_CLASS) a->values.assign(n, nullptr);
  else if (cls != mxSTRUCT_CLASS) a->bytes.assign(n * element_size(cls), 0);
  ++unowned_live;
  return a;
}

// A new value, unless an injected failure makes the host run out of
// memory: in a MEX call that ends the call with a MATLAB error.
mxArray* make(mxClassID cls, std::vector<mwSize> dims) {
  // Tested before build touches the pool or the counters, so an injected failure leaves nothing to
  // undo.
  if (host_fail_now(HOST_FAIL_ARRAY)) throw host::MatlabError("Out of memory.", "MATLAB:nomem");
  return build(cls, std::move(dims));
}

// Destroys a value and everything under it. Children still have their owner set, so they skip the
// counters: releasing a struct that holds three values lowers unowned_live by 1, not 4.
void release(mxArray* a) {
  for (mxArray* v : a->values) {
    if (v) release(v);
  }
  if (!a->owner) {
    --unowned_live;
    if (a->persistent) --persistent_live;
  }
  // The destructor must come before give_back, which tags the record dead and may poison it, while
  // the vectors inside still need freeing.
  a->~mxArray_tag();
  array_records.give_back(a);
}

// Deep copy of a value and its children. It calls build rather than make, so nested values do not
// count as further calls for an armed failure. The copy starts unowned and not persistent,
// whatever the source was.
mxArray* copy(const mxArray* a) {
  auto* d = build(a->cls, a->dims);
  d->bytes = a->bytes;
  d->fields = a->fields;
  d->values.assign(a->values.size(), nullptr);
  for (size_t i = 0; i < a->values.size(); ++i) {
    if (a->values[i]) {
      mxArray* v = copy(a->values[i]);
      v->owner = d;
      // The nested copy was counted as unowned when it was built; now that it has an owner, the
      // count is taken back.
      --unowned_live;
      d->values[i] = v;
    }
  }
  return d;
}

// Gives `value` to `holder` at `slot`, after the ownership checks.
void adopt(mxArray* holder, size_t slot, mxArray* value, const char* call) {
  // A null value skips the checks and simply empties the slot. The ownership test means a value
  // sits in at most one slot, which lets release walk the children without meeting one twice.
  // Storing a value again in the slot it already occupies is a fault too.
  if (value) {
    checked(value, call);
    if (value->owner) host_fault("%s: the value belongs to another struct or cell already", call);
    if (value == holder) host_fault("%s: a value cannot hold itself", call);
    // From here the holder decides how long the value lives, so its own persistent mark and count
    // go.
    if (value->persistent) { value->persistent = false; --persistent_live; }
    value->owner = holder;
    --unowned_live;
  }
  mxArray* old = holder->values[slot];
  // The displaced value is unowned again and must be destroyed or stored by someone. Replacing one
  // value by another therefore leaves unowned_live unchanged: one down, one up.
  if (old) {  // the replaced value goes back to the caller, as on the platform
    old->owner = nullptr;
    ++unowned_live;
  }
  holder->values[slot] = value;
}

// A missing name list or a null entry gives a field with an empty name. The slots are sized only
// after the fields are in, as elements times fields, and all start null.
mxArray* create_struct(std::vector<mwSize> dims, int nfields, const char** names) {
  auto* a = make(mxSTRUCT_CLASS, std::move(dims));
  for (int f = 0; f < nfields; ++f) a->fields.emplace_back(names && names[f] ? names[f] : "");
  a->values.assign(count_of(a->dims) * a->fields.size(), nullptr);
  return a;
}

// Maps element and field to a position in values. With 3 fields, field 1 of element 2 is at 2 * 3
// + 1 = 7. Both numbers are checked separately, because field 3 of element 0 would otherwise land
// on field 0 of element 1.
size_t field_slot(const mxArray* a, mwIndex index, int field, const char* call) {
  if (a->cls != mxSTRUCT_CLASS) host_fault("%s: the value is not a struct", call);
  size_t n = count_of(a->dims);
  if (index >= n) host_fault("%s: element %zu of a struct array of %zu", call, index, n);
  if (field < 0 || static_cast<size_t>(field) >= a->fields.size()) host_fault("%s: no field %d", call, field);
  return index * a->fields.size() + static_cast<size_t>(field);
}

}  // namespace

extern "C" size_t host_live_arrays(void) { return unowned_live; }
extern "C" size_t host_persistent_arrays(void) { return persistent_live; }

// Host-internal: marks a value persistent (mexMakeArrayPersistent).
void host_array_make_persistent(mxArray* a) {
  checked(a, "mexMakeArrayPersistent");
  if (a->owner) host_fault("mexMakeArrayPersistent: the value belongs to a struct or cell");
  // Marking a value twice counts it once.
  if (!a->persistent) { a->persistent = true; ++persistent_live; }
}

extern "C" {

// The complexity argument is ignored here and in the numeric creators; elements start as zero.
mxArray* mxCreateDoubleMatrix_730(mwSize m, mwSize n, mxComplexity) { return make(mxDOUBLE_CLASS, {m, n}); }

mxArray* mxCreateDoubleScalar(double value) {
  mxArray* a = make(mxDOUBLE_CLASS, {1, 1});
  std::memcpy(a->bytes.data(), &value, sizeof value);
  return a;
}

mxArray* mxCreateNumericMatrix_730(mwSize m, mwSize n, mxClassID cls, mxComplexity) {
  // Logical and char have an element size, so they pass this test.
  if (element_size(cls) == 0 || cls == mxSTRUCT_CLASS || cls == mxCELL_CLASS) host_fault("mxCreateNumericMatrix: class %d is not numeric", cls);
  return make(cls, {m, n});
}

mxArray* mxCreateNumericArray_730(mwSize ndim, const mwSize* dims, mxClassID cls, mxComplexity) {
  if (element_size(cls) == 0 || cls == mxSTRUCT_CLASS || cls == mxCELL_CLASS) host_fault("mxCreateNumericArray: class %d is not numeric", cls);
  return make(cls, std::vector<mwSize>(dims, dims + ndim));
}

mxArray* mxCreateLogicalScalar(mxLogical value) {
  mxArray* a = make(mxLOGICAL_CLASS, {1, 1});
  a->bytes[0] = value ? 1 : 0;
  return a;
}

mxArray* mxCreateString(const char* text) {
  std::vector<mxChar> units = host::utf16_units(text ? text : "", text ? std::strlen(text) : 0);
  size_t n = units.size();
  // Empty or null text gives a 0x0 value, other text a single row. The length counts UTF-16 units,
  // which can be fewer than the bytes of the text.
  mxArray* a = make(mxCHAR_CLASS, {n ? 1u : 0u, n});
  if (n) std::memcpy(a->bytes.data(), units.data(), n * sizeof(mxChar));
  return a;
}

// Works in two passes, because the width is that of the longest row in UTF-16 units and is known
// only once every row is converted. Shorter rows are padded with spaces.
mxArray* mxCreateCharMatrixFromStrings(mwSize m, const char** rows) {
  std::vector<std::vector<mxChar>> texts;
  size_t n = 0;
  for (mwSize r = 0; r < m; ++r) {
    texts.push_back(host::utf16_units(rows[r], std::strlen(rows[r])));
    n = std::max(n, texts.back().size());
  }
  mxArray* a = make(mxCHAR_CLASS, {m, n});
  for (mwSize r = 0; r < m; ++r) {
    for (size_t c = 0; c < n; ++c) {
      mxChar ch = c < texts[r].size() ? texts[r][c] : ' ';
      // Elements lie column by column. With m = 2, row 1 of column 3 is unit 3 * 2 + 1 = 7, at
      // byte 14.
      std::memcpy(a->bytes.data() + 2 * (c * m + r), &ch, 2);
    }
  }
  return a;
}

mxArray* mxCreateStructMatrix_730(mwSize m, mwSize n, int nfields, const char** names) {
  return create_struct({m, n}, nfields, names);
}

mxArray* mxCreateStructArray_700(mwSize ndim, const mwSize* dims, int nfields, const char** names) {
  return create_struct(std::vector<mwSize>(dims, dims + ndim), nfields, names);
}

mxArray* mxCreateCellMatrix_700(mwSize m, mwSize n) { return make(mxCELL_CLASS, {m, n}); }

mxArray* mxDuplicateArray(const mxArray* a) {
  checked(a, "mxDuplicateArray");
  // Polled once for the whole tree, so duplicating a large struct is one counted call.
  if (host_fail_now(HOST_FAIL_ARRAY)) throw host::MatlabError("Out of memory.", "MATLAB:nomem");
  return copy(a);
}

void mxDestroyArray(mxArray* a) {
  if (!a) return;
  checked(a, "mxDestroyArray");
  // Releasing an owned value would leave its holder's slot pointing at a dead record.
  if (a->owner) host_fault("mxDestroyArray: the value belongs to a struct or cell; destroy its holder instead");
  release(a);
}

mxClassID mxGetClassID(const mxArray* a) { return checked(a, "mxGetClassID")->cls; }

const char* mxGetClassName(const mxArray* a) { return host_class_name(checked(a, "mxGetClassName")->cls); }

const char* host_class_name(mxClassID cls) {
  switch (cls) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    default: return "unknown";
  }
}

// build pads to two dimensions, so the first one exists.
mwSize mxGetM(const mxArray* a) { return checked(a, "mxGetM")->dims[0]; }

// Folds every dimension after the first into the column count: a 2x3x4 value reports 12.
mwSize mxGetN(const mxArray* a) {
  const auto& d = checked(a, "mxGetN")->dims;
  size_t n = 1;
  for (size_t i = 1; i < d.size(); ++i) n *= d[i];
  return n;
}

mwSize mxGetNumberOfDimensions(const mxArray* a) { return checked(a, "mxGetNumberOfDimensions")->dims.size(); }
// Points into the value's own storage, so it must not be used after the value is destroyed.
const mwSize* mxGetDimensions(const mxArray* a) { return checked(a, "mxGetDimensions")->dims.data(); }
mwSize mxGetNumberOfElements(const mxArray* a) { return count_of(checked(a, "mxGetNumberOfElements")->dims); }
mwSize mxGetElementSize(const mxArray* a) { return element_size(checked(a, "mxGetElementSize")->cls); }
bool mxIsEmpty(const mxArray* a) { return mxGetNumberOfElements(a) == 0; }
bool mxIsChar(const mxArray* a) { return checked(a, "mxIsChar")->cls == mxCHAR_CLASS; }
bool mxIsStruct(const mxArray* a) { return checked(a, "mxIsStruct")->cls == mxSTRUCT_CLASS; }
bool mxIsCell(const mxArray* a) { return checked(a, "mxIsCell")->cls == mxCELL_CLASS; }
bool mxIsDouble(const mxArray* a) { return checked(a, "mxIsDouble")->cls == mxDOUBLE_CLASS; }
bool mxIsLogical(const mxArray* a) { return checked(a, "mxIsLogical")->cls == mxLOGICAL_CLASS; }
// The host stores no imaginary part, but the argument is still checked so that a dead value
// faults.
bool mxIsComplex(const mxArray* a) { checked(a, "mxIsComplex"); return false; }

bool mxIsNumeric(const mxArray* a) {
  mxClassID c = checked(a, "mxIsNumeric")->cls;
  // Relies on the numeric classes being contiguous in mxClassID, from double to uint64.
  return c >= mxDOUBLE_CLASS && c <= mxUINT64_CLASS;
}

// Null for an empty value or any class but double. The result is writable even through a const
// value and points at the live elements, not at a copy.
double* mxGetPr(const mxArray* a) {
  checked(a, "mxGetPr");
  if (a->cls != mxDOUBLE_CLASS || a->bytes.empty()) return nullptr;
  return reinterpret_cast<double*>(const_cast<unsigned char*>(a->bytes.data()));
}

void* mxGetData(const mxArray* a) {
  checked(a, "mxGetData");
  // Children of structs and cells are reached through the field and cell accessors, which check
  // the index.
  if (holds_values(a) || a->bytes.empty()) return nullptr;
  return const_cast<unsigned char*>(a->bytes.data());
}

// Converts the first element to double, and gives 0.0 for empty values, structs and cells. 64-bit
// integers beyond 2^53 may be rounded: 2^53 + 1 comes back as 2^53.
double mxGetScalar(const mxArray* a) {
  checked(a, "mxGetScalar");
  if (holds_values(a) || a->bytes.empty()) return 0.0;
  const unsigned char* p = a->bytes.data();
  switch (a->cls) {
    case mxDOUBLE_CLASS: { double v; std::memcpy(&v, p, 8); return v; }
    case mxSINGLE_CLASS: { float v; std::memcpy(&v, p, 4); return v; }
    case mxINT8_CLASS: return static_cast<int8_t>(p[0]);
    case mxUINT8_CLASS: case mxLOGICAL_CLASS: return p[0];
    case mxINT16_CLASS: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case mxUINT16_CLASS: case mxCHAR_CLASS: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case mxINT32_CLASS: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case mxUINT32_CLASS: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    case mxINT64_CLASS: { int64_t v; std::memcpy(&v, p, 8); return static_cast<double>(v); }
    case mxUINT64_CLASS: { uint64_t v; std::memcpy(&v, p, 8); return static_cast<double>(v); }
    default: return 0.0;
  }
}

// Returns 0 on success and 1 on failure. A value that is not char still leaves an empty string in
// the buffer, whereas a null or zero-sized buffer is not touched.
int mxGetString_730(const mxArray* a, char* buffer, mwSize size) {
  checked(a, "mxGetString");
  if (!buffer || size == 0) return 1;
  if (a->cls != mxCHAR_CLASS) { buffer[0] = '\0'; return 1; }
  return host::write_utf8(a->bytes.data(), a->bytes.size() / sizeof(mxChar), buffer, size) ? 0 : 1;
}

int mxGetNumberOfFields(const mxArray* a) {
  checked(a, "mxGetNumberOfFields");
  return a->cls == mxSTRUCT_CLASS ? static_cast<int>(a->fields.size()) : 0;
}

const char* mxGetFieldNameByNumber(const mxArray* a, int field) {
  checked(a, "mxGetFieldNameByNumber");
  if (a->cls != mxSTRUCT_CLASS || field < 0 || static_cast<size_t>(field) >= a->fields.size()) return nullptr;
  // Points into the field list, which mxAddField can reallocate, so do not hold the name across
  // that call.
  return a->fields[field].c_str();
}

// Exact, case-sensitive search that returns the first match, or -1 for no match, a null name or a
// value that is not a struct.
int mxGetFieldNumber(const mxArray* a, const char* name) {
  checked(a, "mxGetFieldNumber");
  if (a->cls != mxSTRUCT_CLASS || !name) return -1;
  for (size_t f = 0; f < a->fields.size(); ++f) {
    if (a->fields[f] == name) return static_cast<int>(f);
  }
  return -1;
}

// Returns the number of the existing field if the name is present, else appends one and spreads
// the slots out. For two elements with fields a and b, a0 b0 a1 b1 becomes a0 b0 null a1 b1 null.
int mxAddField(mxArray* a, const char* name) {
  checked(a, "mxAddField");
  if (a->cls != mxSTRUCT_CLASS || !name) return -1;
  int existing = mxGetFieldNumber(a, name);
  if (existing >= 0) return existing;
  size_t nf = a->fields.size();
  size_t n = count_of(a->dims);
  std::vector<mxArray*> grown((nf + 1) * n, nullptr);
  for (size_t e = 0; e < n; ++e) {
    for (size_t f = 0; f < nf; ++f) grown[e * (nf + 1) + f] = a->values[e * nf + f];
  }
  // Only pointers moved, so the owners and the live counts stay as they were.
  a->values = std::move(grown);
  a->fields.emplace_back(name);
  return static_cast<int>(nf);
}

mxArray* mxGetField_700(const mxArray* a, mwIndex index, const char* name) {
  checked(a, "mxGetField");
  int f = mxGetFieldNumber(a, name);
  // By name, an unknown field or an index past the end gives null; mxGetFieldByNumber faults on
  // the same mistakes.
  if (f < 0 || index >= count_of(a->dims)) return nullptr;
  return a->values[field_slot(a, index, f, "mxGetField")];
}

mxArray* mxGetFieldByNumber_730(const mxArray* a, mwIndex index, int field) {
  checked(a, "mxGetFieldByNumber");
  return a->values[field_slot(a, index, field, "mxGetFieldByNumber")];
}

void mxSetField_730(mxArray* a, mwIndex index, const char* name, mxArray* value) {
  checked(a, "mxSetField");
  int f = mxGetFieldNumber(a, name);
  // A value that is not a struct also ends here, since its field number is -1.
  if (f < 0) host_fault("mxSetField: the struct has no field \"%s\"", name ? name : "");
  adopt(a, field_slot(a, index, f, "mxSetField"), value, "mxSetField");
}

void mxSetFieldByNumber_730(mxArray* a, mwIndex index, int field, mxArray* value) {
  checked(a, "mxSetFieldByNumber");
  adopt(a, field_slot(a, index, field, "mxSetFieldByNumber"), value, "mxSetFieldByNumber");
}

mxArray* mxGetCell_700(const mxArray* a, mwIndex index) {
  checked(a, "mxGetCell");
  if (a->cls != mxCELL_CLASS) host_fault("mxGetCell: the value is not a cell array");
  // A cell has one slot per element, so the slot count serves as the bound.
  if (index >= a->values.size()) host_fault("mxGetCell: element %zu of a cell array of %zu", index, a->values.size());
  return a->values[index];
}

void mxSetCell_700(mxArray* a, mwIndex index, mxArray* value) {
  checked(a, "mxSetCell");
  if (a->cls != mxCELL_CLASS) host_fault("mxSetCell: the value is not a cell array");
  if (index >= a->values.size()) host_fault("mxSetCell: element %zu of a cell array of %zu", index, a->values.size());
  adopt(a, index, value, "mxSetCell");
}

void* mxCalloc(size_t count, size_t size) {
  if (host_fail_now(HOST_FAIL_ALLOCATION)) return nullptr;
  // Zero counts and sizes become 1, so a request for nothing still asks for a real block and null
  // is left to mean failure.
  return std::calloc(count ? count : 1, size ? size : 1);
}

void mxFree(void* p) { std::free(p); }

}  // extern "C"
