// The host's array values: ownership, duplicates, counts and the faults it
// catches where the platform would only trust.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "host/arrays/host_inspect.h"
#include "mx_array.h"
#include "truncate.h"
#include "tests/support/command_call.h"
#include "tests/support/module_fixture.h"

namespace {

using testing_support::char_array;

// Exercises the host's array functions directly and holds each test to the number of live arrays
// it started with. A test must therefore destroy every value it still owns, while a value set into
// a struct or cell goes with its holder. The fault handler from SetUp throws, so misuse arrives as
// std::logic_error and the test can go on to check what is left. Text is checked one direction at
// a time, from UTF-16 units to bytes and from bytes to units, so that an error in one cannot hide
// an error in the other.
class Arrays : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::install_throwing_fault_handler();
    before_ = host_live_arrays();
  }
  void TearDown() override { EXPECT_EQ(host_live_arrays(), before_); }
  size_t before_ = 0;
};

const char* kFields[] = {"a", "b"};

TEST_F(Arrays, AValueSetIntoAStructBelongsToIt) {
  mxArray* s = mxCreateStructMatrix_730(1, 2, 2, kFields);
  mxArray* v = mxCreateDoubleScalar(4);
  // The index counts from zero, so this is the second element of the 1 by 2 struct.
  mxSetField_730(s, 1, "b", v);
  EXPECT_EQ(host_live_arrays(), before_ + 1) << "the field is counted with its struct";
  EXPECT_THROW(mxDestroyArray(v), std::logic_error);
  mxArray* c = mxCreateCellMatrix_700(1, 1);
  EXPECT_THROW(mxSetCell_700(c, 0, v), std::logic_error) << "a value has one owner";
  mxArray* w = mxCreateDoubleScalar(0);
  EXPECT_THROW(mxSetCell_700(c, 1, w), std::logic_error) << "past the end";
  // The refused set took no ownership, so w still has to be destroyed here or the live count would
  // be off by one.
  mxDestroyArray(w);
  mxDestroyArray(c);
  mxDestroyArray(s);
  EXPECT_THROW(mxDestroyArray(s), std::logic_error) << "destroyed twice";
  EXPECT_THROW(mxGetM(v), std::logic_error) << "destroyed with its holder";
}

TEST_F(Arrays, ADuplicateIsIndependent) {
  mxArray* s = mxCreateStructMatrix_730(1, 1, 2, kFields);
  mxSetField_730(s, 0, "a", mxCreateString("text"));
  mxArray* d = mxDuplicateArray(s);
  // The source goes before the copy is read, so a field the two shared would be gone by then.
  mxDestroyArray(s);
  char buffer[8];
  EXPECT_EQ(mxGetString_730(mxGetField_700(d, 0, "a"), buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "text");
  mxDestroyArray(d);
}

TEST_F(Arrays, TextsAreCutToTheBufferAndTerminated) {
  mxArray* t = mxCreateString("sf_get_check_sum");
  // Room for three characters and the terminator. The result 1 reports the cut.
  char small[4];
  EXPECT_EQ(mxGetString_730(t, small, sizeof small), 1);
  EXPECT_STREQ(small, "sf_");
  // The text has 16 characters, so 17 bytes are the least that hold it whole.
  char exact[17];
  EXPECT_EQ(mxGetString_730(t, exact, sizeof exact), 0);
  EXPECT_STREQ(exact, "sf_get_check_sum");
  mxDestroyArray(t);
}

// Reads the stored units without conversion, so mxCreateString is checked without relying on
// mxGetString_730. Null data counts as empty text.
std::u16string units_of(const mxArray* a) {
  const auto* p = static_cast<const char16_t*>(mxGetData(a));
  return p ? std::u16string(p, mxGetNumberOfElements(a)) : std::u16string();
}

// Expected bytes are the UTF-8 forms the Unicode standard gives, U+FFFD in
// place of a lone surrogate.
TEST_F(Arrays, TextsReadAsUtf8) {
  // Some byte strings are written in two pieces because a hex escape takes in every hex digit
  // after it: an f straight after \xB3 would become part of the escape.
  struct Case {
    const char* name;
    std::u16string units;
    std::string utf8;
  } const cases[] = {
      {"ASCII", u"sf_get_check_sum", "sf_get_check_sum"},
      {"two bytes", u"\u0173f", "\xC5\xB3" "f"},
      {"three bytes", u"\u20AC", "\xE2\x82\xAC"},
      {"a surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"a lone high surrogate", std::u16string{0xD800, u'a'}, "\xEF\xBF\xBD" "a"},
      {"a lone low surrogate", std::u16string{0xDC00}, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    mxArray* a = char_array(c.units);
    char buffer[32];
    EXPECT_EQ(mxGetString_730(a, buffer, sizeof buffer), 0) << c.name;
    EXPECT_EQ(std::string(buffer), c.utf8) << c.name;
    mxDestroyArray(a);
  }
}

TEST_F(Arrays, ATextIsCutAtAWholeCharacter) {
  // One byte of the size goes to the terminator. The two characters of the first text take 2 and 3
  // bytes, so size 6 holds both, size 5 leaves 4 bytes and keeps only the first, and size 2 leaves
  // 1 byte and keeps none.
  struct Case {
    std::u16string units;
    size_t size;
    int result;
    std::string text;
  } const cases[] = {
      {u"\u00E9\u20AC", 6, 0, "\xC3\xA9\xE2\x82\xAC"},  // C3 A9, then E2 82 AC
      {u"\u00E9\u20AC", 5, 1, "\xC3\xA9"},
      {u"\u00E9\u20AC", 3, 1, "\xC3\xA9"},
      {u"\u00E9\u20AC", 2, 1, ""},
      {u"a\U0001F600", 5, 1, "a"},  // the pair's four bytes do not fit
      {u"a\U0001F600", 6, 0, "a\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    mxArray* a = char_array(c.units);
    char buffer[8];
    // Filled with a visible character, so a terminator that is missing or in the wrong place
    // changes the text compared below.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(mxGetString_730(a, buffer, c.size), c.result) << c.size;
    EXPECT_EQ(std::string(buffer), c.text) << c.size;
    mxDestroyArray(a);
  }
}

// Ill-formed UTF-8 becomes one U+FFFD per maximal ill-formed part, as the
// Unicode standard recommends.
TEST_F(Arrays, StringsAreMadeFromUtf8) {
  // E2 82 is a proper start that breaks off, so the two bytes give one U+FFFD. C0 can start
  // nothing and A0 cannot follow ED, so in those sequences each byte is replaced on its own.
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string units;
  } const cases[] = {
      {"ASCII", "abc", u"abc"},
      {"two, three and four bytes", "\xC5\xB3\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u0173\u20AC\U0001F600"},
      {"a byte that starts nothing", "a\xFF" "b", u"a\uFFFDb"},
      {"a cut sequence", "\xE2\x82" "a", u"\uFFFDa"},
      {"an overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    mxArray* a = mxCreateString(c.utf8.c_str());
    EXPECT_EQ(units_of(a), c.units) << c.name;
    // The width counts UTF-16 units, not characters: the second case has three characters and a
    // width of 4.
    EXPECT_EQ(mxGetN(a), c.units.size()) << c.name;
    mxDestroyArray(a);
  }
}

TEST_F(Arrays, NumbersAreZeroFilledAndScalarsRead) {
  mxArray* m = mxCreateNumericMatrix_730(3, 2, mxUINT32_CLASS, mxREAL);
  EXPECT_EQ(mxGetNumberOfElements(m), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<uint32_t*>(mxGetData(m))[i], 0u);
  // This is above the largest int32, so reading it as signed would give a negative number.
  static_cast<uint32_t*>(mxGetData(m))[0] = 4000000000u;
  EXPECT_EQ(mxGetScalar(m), 4000000000.0);
  mxDestroyArray(m);
}

TEST_F(Arrays, TruncationIsDefinedForEveryDouble) {
  // A plain cast is undefined for NaN and for values outside the range. The function gives 0 for
  // NaN and the nearest limit for the others, so 3e9 becomes INT32_MAX.
  const struct {
    double in;
    int32_t out;
  } cases[] = {{2.9, 2}, {-2.9, -2}, {NAN, 0}, {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN},
               {3e9, INT32_MAX}, {-3e9, INT32_MIN}, {-0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(host::truncate_to_int32(c.in), c.out) << c.in;
  // The unsigned form wraps modulo 2 to the power of 32 instead of stopping at a limit: 4294967301
  // leaves 5, and -1 becomes 4294967295.
  EXPECT_EQ(host::truncate_to_uint32_mod(4294967296.0 + 5), 5u);
  EXPECT_EQ(host::truncate_to_uint32_mod(-1.0), 4294967295u);
}

}  // namespace
