// Empty arrays in MAT-files: an array with a zero dimension holds no
// element however large its other dimensions are, so what the writer
// writes of it reads back, in a file far smaller than those dimensions.
#include <gtest/gtest.h>

#include <vector>

#include "host/arrays/host_inspect.h"
#include "owned_array.h"
#include "sim/mat_file.h"

namespace {

struct EmptyShape {
  const char* name;
  std::vector<mwSize> dims;
};

mxArray* empty_of(int kind, const std::vector<mwSize>& dims) {
  const char* fields[] = {"value"};
  mwSize n = static_cast<mwSize>(dims.size());
  switch (kind) {
    case 0: return mxCreateNumericArray_730(n, dims.data(), mxDOUBLE_CLASS, mxREAL);
    case 1: return mxCreateNumericArray_730(n, dims.data(), mxUINT8_CLASS, mxREAL);
    default: return mxCreateStructArray_700(n, dims.data(), 1, fields);
  }
}

TEST(MatFile, AnEmptyArrayOfLargeDimensionsReadsBack) {
  const EmptyShape shapes[] = {
      {"rows", {100000, 0}},
      {"columns", {0, 100000}},
      {"three dimensions", {70000, 70000, 0}},
  };
  for (const EmptyShape& s : shapes) {
    for (int kind = 0; kind < 3; ++kind) {
      host::OwnedArray value(empty_of(kind, s.dims));
      std::vector<unsigned char> bytes = sim::mat_file_bytes("v", value.get());
      ASSERT_LT(bytes.size(), size_t{1000}) << s.name;
      host::OwnedArray back;
      try {
        back.reset(sim::read_mat_variable(bytes, "empty.mat", "v"));
      } catch (const std::runtime_error& e) {
        ADD_FAILURE() << s.name << " (kind " << kind << "): " << e.what();
        continue;
      }
      EXPECT_TRUE(host_arrays_equal(value.get(), back.get())) << s.name << " (kind " << kind << ")";
    }
  }
}

}  // namespace
