/*
 * Compares arrays by class, element count and bytes, and copies a file's value into the shape the
 * catalogue gives for an element. same_content and same_elements call each other to walk down
 * nested structs and cells, and plain bytes are compared at the leaves.
 */
#include "sim/snapshot_content.h"

#include <cstring>

#include "owned_array.h"

namespace sim {

namespace {

// Relies on same_content having matched the class and element count, and on same_fields for
// structs, because the loops are bounded by the counts of a alone.
bool same_elements(const mxArray* a, const mxArray* b) {
  size_t n = mxGetNumberOfElements(a);
  if (mxIsCell(a)) {
    for (size_t i = 0; i < n; ++i)
      if (!same_content(mxGetCell_700(a, i), mxGetCell_700(b, i))) return false;
    return true;
  }
  int fields = mxGetNumberOfFields(a);
  for (size_t i = 0; i < n; ++i) {
    for (int f = 0; f < fields; ++f)
      if (!same_content(mxGetFieldByNumber_730(a, i, f), mxGetFieldByNumber_730(b, i, f))) return false;
  }
  return true;
}

bool same_fields(const mxArray* a, const mxArray* b) {
  int fields = mxGetNumberOfFields(a);
  if (fields != mxGetNumberOfFields(b)) return false;
  for (int f = 0; f < fields; ++f)
    if (std::strcmp(mxGetFieldNameByNumber(a, f), mxGetFieldNameByNumber(b, f)) != 0) return false;
  return true;
}

}  // namespace

std::string shape_of(const mxArray* a) {
  return std::to_string(mxGetM(a)) + "x" + std::to_string(mxGetN(a)) + " " + mxGetClassName(a);
}

bool same_content(const mxArray* a, const mxArray* b) {
  if (!a || !b) {  // a missing value reads as an empty one
    const mxArray* other = a ? a : b;
    // Null matches null or an empty double; null against an empty uint8 is a difference.
    return !other || (mxIsDouble(other) && mxGetNumberOfElements(other) == 0);
  }
  if (mxGetClassID(a) != mxGetClassID(b) || mxGetNumberOfElements(a) != mxGetNumberOfElements(b)) return false;
  if (mxIsStruct(a)) return same_fields(a, b) && same_elements(a, b);
  if (mxIsCell(a)) return same_elements(a, b);
  size_t bytes = mxGetNumberOfElements(a) * mxGetElementSize(a);
  // A comparison of bytes: 0 and -0 differ, while two NaNs with the same bits match.
  return bytes == 0 || std::memcmp(mxGetData(a), mxGetData(b), bytes) == 0;
}

bool plain_text(const mxArray* a, std::string& text) {
  if (!mxIsChar(a) || mxGetNumberOfDimensions(a) != 2 || (mxGetM(a) > 1 && mxGetN(a) > 1)) return false;
  const auto* chars = static_cast<const mxChar*>(mxGetData(a));
  text.clear();
  for (size_t i = 0; i < mxGetNumberOfElements(a); ++i) {
    // By now text may hold the characters before this one, so it counts only when the result is
    // true.
    if (chars[i] < ' ' || chars[i] > '~') return false;
    text.push_back(static_cast<char>(chars[i]));
  }
  return true;
}

mxArray* in_element_shape(const mxArray* value, const SnapshotElement& e, std::string& refusal) {
  if (!value) {
    refusal = "is missing";
    return nullptr;
  }
  size_t n = mxGetNumberOfElements(value);
  if (e.may_be_empty && mxIsDouble(value) && n == 0) return mxCreateDoubleMatrix_730(0, 0, mxREAL);
  if (mxGetClassID(value) != e.cls || n != e.rows * e.cols) {
    host::OwnedArray expected(mxCreateNumericMatrix_730(e.rows, e.cols, e.cls, mxREAL));
    refusal = "must be " + shape_of(expected.get()) + (e.may_be_empty ? " or empty" : "") + ", not " + shape_of(value);
    return nullptr;
  }
  // Only the count was compared, so a 1-by-3 value for a 3-by-1 element is copied in order into a
  // new 3-by-1 array.
  mxArray* shaped = mxCreateNumericMatrix_730(e.rows, e.cols, e.cls, mxREAL);
  if (n > 0) std::memcpy(mxGetData(shaped), mxGetData(value), n * mxGetElementSize(value));
  return shaped;
}

}  // namespace sim
