/*
 * Compares two values recursively: class and dimensions must match first, then cells and structs
 * compare their children while other classes compare raw bytes.
 */
#include <cstring>

#include "host/arrays/host_inspect.h"
#include "mx_array.h"

extern "C" bool host_arrays_equal(const mxArray* a, const mxArray* b) {
  // Unset cells and fields arrive here as null, which equals only another null.
  if (!a || !b) return a == b;
  if (mxGetClassID(a) != mxGetClassID(b) || mxGetNumberOfDimensions(a) != mxGetNumberOfDimensions(b)) return false;
  for (mwSize d = 0; d < mxGetNumberOfDimensions(a); ++d) {
    if (mxGetDimensions(a)[d] != mxGetDimensions(b)[d]) return false;
  }
  mwSize n = mxGetNumberOfElements(a);
  if (mxIsCell(a)) {
    for (mwSize i = 0; i < n; ++i) {
      if (!host_arrays_equal(mxGetCell_700(a, i), mxGetCell_700(b, i))) return false;
    }
    return true;
  }
  if (mxIsStruct(a)) {
    int nf = mxGetNumberOfFields(a);
    if (nf != mxGetNumberOfFields(b)) return false;
    for (int f = 0; f < nf; ++f) {
      // Fields pair up by position, so the same names in another order make the structs unequal.
      if (std::strcmp(mxGetFieldNameByNumber(a, f), mxGetFieldNameByNumber(b, f)) != 0) return false;
      for (mwSize i = 0; i < n; ++i) {
        if (!host_arrays_equal(mxGetFieldByNumber_730(a, i, f), mxGetFieldByNumber_730(b, i, f))) return false;
      }
    }
    return true;
  }
  size_t bytes = n * mxGetElementSize(a);
  // Bitwise, so 0.0 differs from -0.0. Empty values have null data, hence the size test first.
  return bytes == 0 || std::memcmp(mxGetData(a), mxGetData(b), bytes) == 0;
}
