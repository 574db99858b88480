// The host's array values: ownership, duplicates, counts and the faults it
// catches where the platform would only trust.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "host/arrays/host_inspect.h"
#include "mx_array.h"
#include "truncate.h"
#include "tests/support/module_fixture.h"

namespace {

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
  mxSetField_730(s, 1, "b", v);
  EXPECT_EQ(host_live_arrays(), before_ + 1) << "the field is counted with its struct";
  EXPECT_THROW(mxDestroyArray(v), std::logic_error);
  mxArray* c = mxCreateCellMatrix_700(1, 1);
  EXPECT_THROW(mxSetCell_700(c, 0, v), std::logic_error) << "a value has one owner";
  mxArray* w = mxCreateDoubleScalar(0);
  EXPECT_THROW(mxSetCell_700(c, 1, w), std::logic_error) << "past the end";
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
  mxDestroyArray(s);
  char buffer[8];
  EXPECT_EQ(mxGetString_730(mxGetField_700(d, 0, "a"), buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "text");
  mxDestroyArray(d);
}

TEST_F(Arrays, TextsAreCutToTheBufferAndTerminated) {
  mxArray* t = mxCreateString("sf_get_check_sum");
  char small[4];
  EXPECT_EQ(mxGetString_730(t, small, sizeof small), 1);
  EXPECT_STREQ(small, "sf_");
  char exact[17];
  EXPECT_EQ(mxGetString_730(t, exact, sizeof exact), 0);
  EXPECT_STREQ(exact, "sf_get_check_sum");
  mxDestroyArray(t);
}

TEST_F(Arrays, NumbersAreZeroFilledAndScalarsRead) {
  mxArray* m = mxCreateNumericMatrix_730(3, 2, mxUINT32_CLASS, mxREAL);
  EXPECT_EQ(mxGetNumberOfElements(m), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<uint32_t*>(mxGetData(m))[i], 0u);
  static_cast<uint32_t*>(mxGetData(m))[0] = 4000000000u;
  EXPECT_EQ(mxGetScalar(m), 4000000000.0);
  mxDestroyArray(m);
}

TEST_F(Arrays, TruncationIsDefinedForEveryDouble) {
  const struct {
    double in;
    int32_t out;
  } cases[] = {{2.9, 2}, {-2.9, -2}, {NAN, 0}, {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN},
               {3e9, INT32_MAX}, {-3e9, INT32_MIN}, {-0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(host::truncate_to_int32(c.in), c.out) << c.in;
  EXPECT_EQ(host::truncate_to_uint32_mod(4294967296.0 + 5), 5u);
  EXPECT_EQ(host::truncate_to_uint32_mod(-1.0), 4294967295u);
}

}  // namespace
