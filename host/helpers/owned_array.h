// Holds one array value and destroys it when the scope ends, unless it is
// released to a new owner. Code that may be unwound by an error stop holds
// its values in these, so a stop leaks nothing.
#pragma once

#include "mx_array.h"

namespace host {

class OwnedArray {
 public:
  OwnedArray() = default;
  explicit OwnedArray(mxArray* value) : value_(value) {}
  ~OwnedArray() { mxDestroyArray(value_); }
  OwnedArray(const OwnedArray&) = delete;
  OwnedArray& operator=(const OwnedArray&) = delete;
  OwnedArray(OwnedArray&& other) noexcept : value_(other.release()) {}

  mxArray* get() const { return value_; }
  // Where a call that answers into an output slot writes the value.
  mxArray** slot() { return &value_; }
  mxArray* release() {
    mxArray* v = value_;
    value_ = nullptr;
    return v;
  }
  void reset(mxArray* value = nullptr) {
    mxDestroyArray(value_);
    value_ = value;
  }

 private:
  mxArray* value_ = nullptr;
};

}  // namespace host
