// Array values as plain data, for front ends that hold no host value of
// their own: the class by its name, the size, and the elements. A value made
// back from one has the same class, size and every bit.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "mx_array.h"

namespace sim {

struct ArrayValue {
  std::string cls = "double";       // "double", "single", "logical", "char", "int8" .. "uint64", "cell", "struct"
  std::vector<size_t> dims{0, 0};   // two or more
  std::vector<unsigned char> data;  // numeric and logical: the elements column by column
  std::string text;                 // char: the characters
  std::vector<std::string> fields;  // struct: the field names
  std::vector<ArrayValue> items;    // cell: each element; struct: each element's fields in field order

  size_t count() const;  // the number of elements
};

// A value that cannot be made: the message says what is wrong with it.
struct ArrayValueError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The class's name, as a value of it gives it ("double", "uint8", ...).
const char* class_name(mxClassID cls);

// The bytes of one element of a numeric or logical class; 0 for the others.
size_t element_bytes(const std::string& cls);

// The whole text of a char array in UTF-8; empty for no value or any other class.
std::string text_of(const mxArray* a);

ArrayValue array_value(const mxArray* a);
// A new value, owned by the caller; throws ArrayValueError.
mxArray* make_array(const ArrayValue& v);

}  // namespace sim
