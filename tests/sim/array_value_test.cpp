// Texts read out of char arrays: whole UTF-8 for every character, however
// many bytes each takes, and nothing for a value that is no text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "owned_array.h"
#include "sim/array_value.h"

namespace {

TEST(ArrayValue, ATextOutsideAsciiComesBackWhole) {
  const std::string text = "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xa9";  // accents, a euro sign, a plane beyond 16 bits
  host::OwnedArray a(mxCreateString(text.c_str()));
  EXPECT_EQ(sim::text_of(a.get()), text);
  sim::ArrayValue v = sim::array_value(a.get());
  EXPECT_EQ(v.text, text);
  EXPECT_EQ(v.dims, (std::vector<size_t>{1, 8}));
  host::OwnedArray back(sim::make_array(v));
  EXPECT_EQ(sim::text_of(back.get()), text);
}

TEST(ArrayValue, NoTextOfAValueThatIsNone) {
  host::OwnedArray number(mxCreateDoubleScalar(65));
  EXPECT_EQ(sim::text_of(number.get()), "");
  EXPECT_EQ(sim::text_of(nullptr), "");
}

}  // namespace
