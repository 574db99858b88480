// Each host element type against the array class that holds it: the class's
// name as the platform spells it, and an element of that class as wide as
// the block record says an element of the type is.
#include <gtest/gtest.h>

#include <string>

#include "charts/common/element_types.h"
#include "owned_array.h"

namespace {

TEST(ElementTypes, EachTypeHasTheClassOfItsName) {
  const struct { DTypeId type; const char* class_name; } kTypes[] = {
      {SS_DOUBLE, "double"}, {SS_SINGLE, "single"}, {SS_INT8, "int8"},   {SS_UINT8, "uint8"},  {SS_INT16, "int16"},
      {SS_UINT16, "uint16"}, {SS_INT32, "int32"},   {SS_UINT32, "uint32"}, {SS_BOOLEAN, "logical"}};
  for (const auto& t : kTypes) {
    host::OwnedArray a(mxCreateNumericMatrix_730(1, 1, chart::class_of(t.type), mxREAL));
    EXPECT_EQ(std::string(mxGetClassName(a.get())), t.class_name) << t.type;
    EXPECT_EQ(static_cast<int>(mxGetElementSize(a.get())), ssDataTypeSize(t.type)) << t.class_name;
  }
}

TEST(ElementTypes, ATypeOutsideTheTableHasNoClass) {
  EXPECT_EQ(chart::class_of(SS_TYPE_COUNT), mxUNKNOWN_CLASS);
  EXPECT_EQ(chart::class_of(static_cast<DTypeId>(-1)), mxUNKNOWN_CLASS);
}

}  // namespace
