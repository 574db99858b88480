// How a query reads its arguments. A text is read into a fixed buffer whose
// last byte is forced to zero and compared whole; a value that is not text
// matches nothing. A number is the first element truncated toward zero;
// values without numbers (structs, cells, empty arrays) read as 0, which is
// no chart's number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mx_array.h"
#include "truncate.h"

namespace registry {

inline bool is_text(const mxArray* a) { return a && mxIsChar(a); }

template <size_t N>
struct TextArgument {
  explicit TextArgument(const mxArray* a) : text(is_text(a)) {
    buffer[0] = '\0';
    if (text) mxGetString_730(a, buffer, N);
    buffer[N - 1] = '\0';
  }
  bool equals(const char* expected) const { return text && std::strcmp(buffer, expected) == 0; }

  bool text;
  char buffer[N];
};

template <size_t N>
bool reads_as(const mxArray* a, const char* expected) {
  return TextArgument<N>(a).equals(expected);
}

inline int32_t read_number(const mxArray* a) {
  if (!a || mxIsStruct(a) || mxIsCell(a) || mxIsEmpty(a)) return 0;
  return host::truncate_to_int32(mxGetScalar(a));
}

}  // namespace registry
