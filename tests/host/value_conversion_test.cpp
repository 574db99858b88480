// Value conversion: chart data to array values and back, bit for bit, and
// the stops that name the item on a class or size mismatch.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/arrays/host_inspect.h"
#include "host/mex/matlab_error.h"
#include "sf_runtime.h"

namespace {

// Feeds raw bytes through sf_mex_create into an mxArray and back out through sf_mex_import, then
// compares bits rather than numbers. Mismatched or unsupported requests are expected to throw
// host::ErrorStop, whose whole text is compared. Arrays are held in Owned, which destroys them at
// the end of a test body. The fixture then compares the count of live arrays with the count it
// began with, so an array left behind by a conversion, even one that stopped halfway, fails the
// test.
struct Destroy {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using Owned = std::unique_ptr<mxArray, Destroy>;

class ValueConversionTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(host_live_arrays(), live_before_); }
  // Taken when googletest constructs the fixture, before the body runs, so the baseline belongs to
  // this one test and need not be zero.
  size_t live_before_ = host_live_arrays();
};

// Other exception types pass through to googletest. The fallback text equals none of the expected
// messages, so a call that wrongly succeeds fails the comparison.
std::string stop_text(const std::function<void()>& f) {
  try {
    f();
  } catch (const host::ErrorStop& e) {
    return e.text;
  }
  return "<no stop>";
}

TEST_F(ValueConversionTest, EveryClassRoundTripsItsBytes) {
  struct Case {
    mxClassID cls;
    size_t element_size;
  };
  const Case cases[] = {
      {mxDOUBLE_CLASS, 8}, {mxSINGLE_CLASS, 4}, {mxINT8_CLASS, 1},  {mxUINT8_CLASS, 1},
      {mxINT16_CLASS, 2},  {mxUINT16_CLASS, 2}, {mxINT32_CLASS, 4}, {mxUINT32_CLASS, 4},
      {mxINT64_CLASS, 8},  {mxUINT64_CLASS, 8}, {mxCHAR_CLASS, 2},  {mxLOGICAL_CLASS, 1},
  };
  const int rows = 3, cols = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    std::vector<unsigned char> in(rows * cols * c.element_size);
    // Logical bytes alternate 0 and 1. The others step by 37 modulo 256 (11, 48, 85, and 14 at i =
    // 7), which repeats no value within the longest buffer of 48 bytes, so a shifted or swapped
    // element shows.
    for (size_t i = 0; i < in.size(); ++i) in[i] = c.cls == mxLOGICAL_CLASS ? i % 2 : static_cast<unsigned char>(i * 37 + 11);
    Owned a(sf_mex_create("item", in.data(), c.cls, rows, cols));
    // These are assertions because the memcmp below reads in.size() bytes from the array and would
    // overrun a smaller one.
    ASSERT_EQ(mxGetClassID(a.get()), c.cls);
    ASSERT_EQ(mxGetM(a.get()), size_t(rows));
    ASSERT_EQ(mxGetN(a.get()), size_t(cols));
    ASSERT_EQ(mxGetElementSize(a.get()), c.element_size);
    EXPECT_EQ(std::memcmp(mxGetData(a.get()), in.data(), in.size()), 0);
    // No input byte is 0xEE, so a byte the import skips stays visible.
    std::vector<unsigned char> out(in.size(), 0xEE);
    sf_mex_import(a.get(), "item", out.data(), c.cls, rows, cols);
    EXPECT_EQ(out, in);
  }
}

TEST_F(ValueConversionTest, SignallingNaNKeepsItsPayload) {
  // The first has the quiet bit clear and payload 1, the second has the sign and quiet bits set
  // and payload 0x123. They stay integers because a NaN compares unequal to itself, and
  // floating-point handling may set the quiet bit.
  const uint64_t signalling = 0x7FF0000000000001ull, negative_quiet = 0xFFF8000000000123ull;
  uint64_t in[] = {signalling, negative_quiet};
  Owned a(sf_mex_create("x", in, mxDOUBLE_CLASS, 2, 1));
  uint64_t stored[2];
  std::memcpy(stored, mxGetPr(a.get()), sizeof stored);
  EXPECT_EQ(stored[0], signalling);
  EXPECT_EQ(stored[1], negative_quiet);
  uint64_t out[2] = {};
  sf_mex_import(a.get(), "x", out, mxDOUBLE_CLASS, 2, 1);
  EXPECT_EQ(out[0], signalling);
  EXPECT_EQ(out[1], negative_quiet);
}

TEST_F(ValueConversionTest, EmptyValuesNeedNoData) {
  Owned a(sf_mex_create("none", nullptr, mxUINT32_CLASS, 0, 1));
  EXPECT_EQ(mxGetClassID(a.get()), mxUINT32_CLASS);
  EXPECT_EQ(mxGetM(a.get()), 0u);
  EXPECT_EQ(mxGetN(a.get()), 1u);
  // Passing means returning: a stop would escape as an exception and fail the test.
  sf_mex_import(a.get(), "none", nullptr, mxUINT32_CLASS, 0, 1);
}

TEST_F(ValueConversionTest, MismatchesStopNamingTheItem) {
  const double one = 1;
  const mwSize dims3[] = {1, 1, 3};
  Owned u8_scalar(mxCreateNumericMatrix_730(1, 1, mxUINT8_CLASS, mxREAL));
  Owned u8_3x1(mxCreateNumericMatrix_730(3, 1, mxUINT8_CLASS, mxREAL));
  Owned d_2x2(mxCreateDoubleMatrix_730(2, 2, mxREAL));
  Owned d_1x4(mxCreateDoubleMatrix_730(1, 4, mxREAL));
  Owned d_empty(mxCreateDoubleMatrix_730(0, 0, mxREAL));
  Owned d_1x3(mxCreateDoubleMatrix_730(1, 3, mxREAL));
  Owned u8_1x3(mxCreateNumericMatrix_730(1, 3, mxUINT8_CLASS, mxREAL));
  Owned d_1x1x3(mxCreateNumericArray_730(3, dims3, mxDOUBLE_CLASS, mxREAL));
  struct Case {
    const mxArray* value;
    const char* name;
    mxClassID cls;
    int rows, cols;
    const char* message;
  };
  // Apart from the null value, a case breaks one rule at a time. Several keep the element count
  // right, such as 2x2 for 4x1 or 1x1x3 for 3x1, so comparing counts alone would not do. The name
  // '50%s' must come out literally and not act as a format.
  const Case cases[] = {
      {u8_scalar.get(), "count", mxDOUBLE_CLASS, 1, 1, "The value of 'count' must be of class double, not uint8."},
      {u8_3x1.get(), "buffer", mxUINT8_CLASS, 200, 1, "The value of 'buffer' must be 200x1, not 3x1."},
      {d_2x2.get(), "frameOut", mxDOUBLE_CLASS, 4, 1, "The value of 'frameOut' must be 4x1, not 2x2."},
      {d_1x4.get(), "m", mxDOUBLE_CLASS, 2, 2, "The value of 'm' must be 2x2, not 1x4."},
      {d_empty.get(), "x", mxDOUBLE_CLASS, 1, 1, "The value of 'x' must be 1x1, not 0x0."},
      {d_1x3.get(), "s", mxDOUBLE_CLASS, 1, 1, "The value of 's' must be 1x1, not 1x3."},
      {u8_1x3.get(), "frame", mxUINT8_CLASS, 3, 1, "The value of 'frame' must be 3x1, not 1x3."},
      {u8_3x1.get(), "frame", mxUINT8_CLASS, 1, 3, "The value of 'frame' must be 1x3, not 3x1."},
      {d_1x1x3.get(), "v", mxDOUBLE_CLASS, 3, 1, "The value of 'v' must be 3x1, not 1x1x3."},
      {nullptr, "x", mxDOUBLE_CLASS, 1, 1, "The value of 'x' is missing."},
      {u8_scalar.get(), "50%s", mxDOUBLE_CLASS, 1, 1, "The value of '50%s' must be of class double, not uint8."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Four doubles are 32 bytes, while the 200x1 case asks for 200, so the size must be refused
    // before any copying starts.
    double sink[4] = {one, one, one, one};
    EXPECT_EQ(stop_text([&] { sf_mex_import(c.value, c.name, sink, c.cls, c.rows, c.cols); }), c.message);
    for (double v : sink) EXPECT_EQ(v, one);  // nothing written
  }
}

TEST_F(ValueConversionTest, CreateStopsOnClassesWithoutPlainData) {
  const double d = 0;
  // The data pointer is valid here, so the class alone causes the stop; the next check has a good
  // class and a null pointer with one element to fill.
  EXPECT_EQ(stop_text([&] { sf_mex_create("s", &d, mxSTRUCT_CLASS, 1, 1); }),
            "The value of 's' cannot be of class struct; only numeric, logical and char values convert.");
  EXPECT_EQ(stop_text([&] { sf_mex_create("d", nullptr, mxDOUBLE_CLASS, 1, 1); }), "The value of 'd' has no data.");
}

}  // namespace
