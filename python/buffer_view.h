// A Python object's bytes through the buffer protocol, held for the view's
// life.
#pragma once

#include <pybind11/pybind11.h>

namespace brimlow_python {

class BufferView {
 public:
  // ok() tells whether the object gave a view with these flags; when not,
  // Python's error is left set.
  BufferView(pybind11::handle h, int flags) { ok_ = PyObject_GetBuffer(h.ptr(), &view_, flags) == 0; }
  ~BufferView() {
    if (ok_) PyBuffer_Release(&view_);
  }
  BufferView(const BufferView&) = delete;
  BufferView& operator=(const BufferView&) = delete;

  bool ok() const { return ok_; }
  const unsigned char* data() const { return static_cast<const unsigned char*>(view_.buf); }
  size_t bytes() const { return static_cast<size_t>(view_.len); }
  const char* format() const { return view_.format; }

 private:
  Py_buffer view_{};
  bool ok_ = false;
};

}  // namespace brimlow_python
