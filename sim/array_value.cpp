/*
 * Turns host arrays into plain ArrayValue data and back. Both directions look the class up by name
 * in one table of numeric classes, which gives the element size, and treat text, structs and cells
 * apart. Structs and cells recurse: array_value() calls itself for each field or cell, and the
 * struct and cell makers call make_array() again. Each maker checks its own value's counts before
 * it creates a host array.
 */
#include "sim/array_value.h"

#include <cstring>

#include "host/arrays/host_inspect.h"
#include "host/arrays/text_encoding.h"
#include "owned_array.h"

namespace sim {

namespace {

struct NumericClass {
  mxClassID id;
  size_t bytes;
};

const NumericClass kNumericClasses[] = {
    {mxDOUBLE_CLASS, 8}, {mxSINGLE_CLASS, 4}, {mxLOGICAL_CLASS, 1}, {mxINT8_CLASS, 1},  {mxUINT8_CLASS, 1},
    {mxINT16_CLASS, 2},  {mxUINT16_CLASS, 2}, {mxINT32_CLASS, 4},   {mxUINT32_CLASS, 4}, {mxINT64_CLASS, 8},
    {mxUINT64_CLASS, 8},
};

// Null for char, struct, cell and unknown names; callers use that to tell the numeric classes from
// the rest.
const NumericClass* numeric_class(const std::string& cls) {
  for (const NumericClass& c : kNumericClasses)
    if (cls == host_class_name(c.id)) return &c;
  return nullptr;
}

size_t product(const std::vector<size_t>& dims) {
  size_t n = 1;
  for (size_t d : dims) n *= d;
  return n;
}

// The byte count must match exactly, since the copy below trusts it: a 2x3 int16 value has 6
// elements and needs 12 bytes.
mxArray* make_numeric(const ArrayValue& v, const NumericClass& c) {
  if (v.data.size() != v.count() * c.bytes)
    throw ArrayValueError("a " + v.cls + " value of " + std::to_string(v.count()) + " elements needs " +
                          std::to_string(v.count() * c.bytes) + " bytes, not " + std::to_string(v.data.size()));
  mxArray* a = mxCreateNumericArray_730(v.dims.size(), v.dims.data(), c.id, mxREAL);
  if (!v.data.empty()) std::memcpy(mxGetData(a), v.data.data(), v.data.size());
  return a;
}

mxArray* make_text(const ArrayValue& v) {
  // mxCreateString() reads up to the first zero, so a text with one inside would come back cut
  // short.
  if (v.text.find('\0') != std::string::npos) throw ArrayValueError("a text holds a zero character");
  return mxCreateString(v.text.c_str());
}

// Items run element by element, each with all its fields: with 3 fields, item 7 is field 1 of
// element 2 (7 / 3 and 7 % 3, from 0). With no fields the check lets only an empty item list
// through, so the division by the field count is never reached.
mxArray* make_struct(const ArrayValue& v) {
  if (v.items.size() != v.count() * v.fields.size())
    throw ArrayValueError("a struct of " + std::to_string(v.count()) + " elements and " +
                          std::to_string(v.fields.size()) + " fields needs that many field values");
  // These pointers borrow from v.fields, which outlives the create call.
  std::vector<const char*> names;
  for (const std::string& f : v.fields) names.push_back(f.c_str());
  host::OwnedArray s(mxCreateStructArray_700(v.dims.size(), v.dims.data(), static_cast<int>(names.size()), names.data()));
  for (size_t i = 0; i < v.items.size(); ++i)
    mxSetFieldByNumber_730(s.get(), i / v.fields.size(), static_cast<int>(i % v.fields.size()), make_array(v.items[i]));
  return s.release();
}

mxArray* make_cell(const ArrayValue& v) {
  if (v.items.size() != v.count()) throw ArrayValueError("a cell of " + std::to_string(v.count()) + " elements needs that many values");
  if (v.dims.size() != 2) throw ArrayValueError("a cell value must have two dimensions");
  // Held by an owner until complete, because make_array() may throw on a nested value.
  host::OwnedArray c(mxCreateCellMatrix_700(v.dims[0], v.dims[1]));
  for (size_t i = 0; i < v.items.size(); ++i) mxSetCell_700(c.get(), i, make_array(v.items[i]));
  return c.release();
}

}  // namespace

size_t ArrayValue::count() const { return product(dims); }

const char* class_name(mxClassID cls) { return host_class_name(cls); }

size_t element_bytes(const std::string& cls) {
  const NumericClass* c = numeric_class(cls);
  return c ? c->bytes : 0;
}

std::string text_of(const mxArray* a) { return host::utf8_text_of(a); }

ArrayValue array_value(const mxArray* a) {
  ArrayValue v;
  v.cls = mxGetClassName(a);
  const mwSize* d = mxGetDimensions(a);
  v.dims.assign(d, d + mxGetNumberOfDimensions(a));
  size_t n = mxGetNumberOfElements(a);
  if (const NumericClass* c = numeric_class(v.cls)) {
    const auto* p = static_cast<const unsigned char*>(mxGetData(a));
    if (p) v.data.assign(p, p + n * c->bytes);
  } else if (mxIsChar(a)) {
    v.text = text_of(a);
  } else if (mxIsStruct(a)) {
    int nf = mxGetNumberOfFields(a);
    for (int f = 0; f < nf; ++f) v.fields.push_back(mxGetFieldNameByNumber(a, f));
    for (size_t i = 0; i < n; ++i)
      for (int f = 0; f < nf; ++f) {
        const mxArray* field = mxGetFieldByNumber_730(a, i, f);
        // An unset field has no array; it becomes a default ArrayValue, a 0x0 double, and is made
        // back as that.
        v.items.push_back(field ? array_value(field) : ArrayValue{});
      }
  } else if (mxIsCell(a)) {
    for (size_t i = 0; i < n; ++i) {
      const mxArray* cell = mxGetCell_700(a, i);
      v.items.push_back(cell ? array_value(cell) : ArrayValue{});
    }
  }
  // A class that no branch takes leaves with just its name and size, and make_array() refuses it
  // by that name.
  return v;
}

mxArray* make_array(const ArrayValue& v) {
  if (v.dims.size() < 2) throw ArrayValueError("a value needs at least two dimensions");
  if (const NumericClass* c = numeric_class(v.cls)) return make_numeric(v, *c);
  if (v.cls == "char") return make_text(v);
  if (v.cls == "struct") return make_struct(v);
  if (v.cls == "cell") return make_cell(v);
  throw ArrayValueError("no value has the class '" + v.cls + "'");
}

}  // namespace sim
