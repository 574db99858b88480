// Host values as JSON, against JSON written out by hand: every class keeps
// its name, its size and each value; texts stay whole UTF-8; a struct's
// field that was never set shows as the empty value the platform shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "owned_array.h"
#include "sim/array_value.h"
#include "sim/json_value.h"

namespace {

using json = nlohmann::ordered_json;

// Builds a 1-by-n real array. The values are written through a pointer cast to T with no check, so
// T must have the size and representation of an element of cls: float for mxSINGLE_CLASS, uint64_t
// for mxUINT64_CLASS. The caller owns the result.
template <class T>
mxArray* row(mxClassID cls, std::initializer_list<T> values) {
  mxArray* a = mxCreateNumericMatrix_730(1, values.size(), cls, mxREAL);
  T* p = static_cast<T*>(mxGetData(a));
  for (T v : values) *p++ = v;
  return a;
}

// The cell array takes over the arrays set into it, so destroying it frees them too and they must
// not be freed on their own.
mxArray* cell_of_two() {
  mxArray* c = mxCreateCellMatrix_700(1, 2);
  mxSetCell_700(c, 0, row<uint8_t>(mxUINT8_CLASS, {7}));
  mxSetCell_700(c, 1, mxCreateString("ab"));
  return c;
}

// Element 0 holds 0.25 and false, element 1 holds 1.25 and true, so a mix-up of elements or of
// fields shows in the JSON.
mxArray* struct_of_two() {
  const char* names[] = {"x", "tag"};
  mxArray* s = mxCreateStructMatrix_730(1, 2, 2, names);
  for (int i = 0; i < 2; ++i) {
    mxSetField_730(s, i, "x", mxCreateDoubleScalar(i + 0.25));
    mxSetField_730(s, i, "tag", mxCreateLogicalScalar(i == 1));
  }
  return s;
}

// The field "unset" is left as the null pointer that mxCreateStructMatrix puts there. The JSON
// expected for it is a 0-by-0 double, not null.
mxArray* struct_with_unset_field() {
  const char* names[] = {"set", "unset"};
  mxArray* s = mxCreateStructMatrix_730(1, 1, 2, names);
  mxSetField_730(s, 0, "set", mxCreateDoubleScalar(3));
  return s;
}

// JSON has no number for NaN or the infinities, so the table expects them as strings among the
// numbers.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const struct Case {
  const char* name;
  // Makes a new array on each call, which the caller must free. Nothing is allocated while the
  // table itself is initialised.
  std::function<mxArray*()> make;
  const char* expected;
} kCases[] = {
    {"doubles", [] { return row<double>(mxDOUBLE_CLASS, {1.5, kNaN, -kInf, kInf}); },
     R"({"class":"double","size":[1,4],"values":[1.5,"NaN","-Inf","Inf"]})"},
    {"singles", [] { return row<float>(mxSINGLE_CLASS, {0.5f}); }, R"({"class":"single","size":[1,1],"values":[0.5]})"},
    {"int8", [] { return row<int8_t>(mxINT8_CLASS, {-128, 127}); }, R"({"class":"int8","size":[1,2],"values":[-128,127]})"},
    {"uint64", [] { return row<uint64_t>(mxUINT64_CLASS, {18446744073709551615u}); },
     R"({"class":"uint64","size":[1,1],"values":[18446744073709551615]})"},
    {"logical", [] { return mxCreateLogicalScalar(true); }, R"({"class":"logical","size":[1,1],"values":[true]})"},
    {"empty", [] { return mxCreateDoubleMatrix_730(0, 3, mxREAL); }, R"({"class":"double","size":[0,3],"values":[]})"},
    {"text", [] { return mxCreateString("Z\xc3\xbcrich \xe2\x82\xac"); },
     "{\"class\":\"char\",\"size\":[1,8],\"text\":\"Z\xc3\xbcrich \xe2\x82\xac\"}"},
    {"cell", cell_of_two,
     R"({"class":"cell","size":[1,2],"cells":[{"class":"uint8","size":[1,1],"values":[7]},)"
     R"({"class":"char","size":[1,2],"text":"ab"}]})"},
    {"struct array", struct_of_two,
     R"({"class":"struct","size":[1,2],"fields":["x","tag"],"elements":[)"
     R"({"x":{"class":"double","size":[1,1],"values":[0.25]},"tag":{"class":"logical","size":[1,1],"values":[false]}},)"
     R"({"x":{"class":"double","size":[1,1],"values":[1.25]},"tag":{"class":"logical","size":[1,1],"values":[true]}}]})"},
    {"unset field", struct_with_unset_field,
     R"({"class":"struct","size":[1,1],"fields":["set","unset"],"elements":[)"
     R"({"set":{"class":"double","size":[1,1],"values":[3.0]},"unset":{"class":"double","size":[0,0],"values":[]}}]})"},
};

TEST(JsonValue, EachClassKeepsItsSizeAndEveryValue) {
  for (const Case& c : kCases) {
    host::OwnedArray a(c.make());
    // An ordered_json object compares its keys in order, so the order of class, size and values
    // counts. Numbers compare by value across integer and floating types, so 3 would equal 3.0
    // here.
    EXPECT_EQ(sim::to_json(a.get()), json::parse(c.expected)) << c.name;
    // The same text is expected when the array is first turned into a sim value, which keeps the
    // two overloads in agreement.
    EXPECT_EQ(sim::to_json(sim::array_value(a.get())), json::parse(c.expected)) << c.name;
  }
}

// The cast picks the overload for host arrays, since a bare nullptr has no array type to choose
// by.
TEST(JsonValue, NoValueIsNull) { EXPECT_TRUE(sim::to_json(static_cast<const mxArray*>(nullptr)).is_null()); }

}  // namespace
