// Value conversion between a chart's plain data and array values. Elements
// are copied as raw bytes in column order, so every bit pattern (NaN
// payloads included) survives the round trip.
//
// Size rule of an import: the value must be rows-by-columns exactly, so a
// row vector does not stand in for a column.
#include <cstring>
#include <string>

#include "host/arrays/host_inspect.h"
#include "sf_runtime.h"

namespace {

bool is_plain_data_class(mxClassID cls) {
  return cls == mxLOGICAL_CLASS || cls == mxCHAR_CLASS || (cls >= mxDOUBLE_CLASS && cls <= mxUINT64_CLASS);
}

const char* label(const char* name) { return name ? name : "(unnamed)"; }

std::string size_text(const mxArray* value) {
  std::string text;
  for (mwSize d = 0; d < mxGetNumberOfDimensions(value); ++d) {
    if (d) text += 'x';
    text += std::to_string(mxGetDimensions(value)[d]);
  }
  return text;
}

bool size_fits(const mxArray* value, size_t rows, size_t cols) {
  return mxGetNumberOfDimensions(value) == 2 && mxGetM(value) == rows && mxGetN(value) == cols;
}

void check_shape(const char* name, mxClassID cls, int rows, int cols) {
  if (!is_plain_data_class(cls))
    sf_error_stop("The value of '%s' cannot be of class %s; only numeric, logical and char values convert.",
                  label(name), host_class_name(cls));
  if (rows < 0 || cols < 0) sf_error_stop("The value of '%s' cannot be %dx%d.", label(name), rows, cols);
}

}  // namespace

extern "C" mxArray* sf_mex_create(const char* name, const void* data, mxClassID cls, int rows, int cols) {
  check_shape(name, cls, rows, cols);
  size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  if (count > 0 && !data) sf_error_stop("The value of '%s' has no data.", label(name));
  mxArray* value = mxCreateNumericMatrix_730(static_cast<mwSize>(rows), static_cast<mwSize>(cols), cls, mxREAL);
  if (count > 0) std::memcpy(mxGetData(value), data, count * mxGetElementSize(value));
  return value;
}

extern "C" void sf_mex_import(const mxArray* value, const char* name, void* data, mxClassID cls, int rows, int cols) {
  check_shape(name, cls, rows, cols);
  if (!value) sf_error_stop("The value of '%s' is missing.", label(name));
  if (mxGetClassID(value) != cls)
    sf_error_stop("The value of '%s' must be of class %s, not %s.", label(name), host_class_name(cls),
                  host_class_name(mxGetClassID(value)));
  if (!size_fits(value, static_cast<size_t>(rows), static_cast<size_t>(cols)))
    sf_error_stop("The value of '%s' must be %dx%d, not %s.", label(name), rows, cols, size_text(value).c_str());
  size_t count = mxGetNumberOfElements(value);
  if (count > 0 && !data) sf_error_stop("The value of '%s' has no place to go.", label(name));
  if (count > 0) std::memcpy(data, mxGetData(value), count * mxGetElementSize(value));
}
