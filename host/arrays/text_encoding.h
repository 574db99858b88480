// Texts between the host's locale (UTF-8) and char arrays (UTF-16 code
// units), as the platform converts them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mx_array.h"

namespace host {

// The UTF-16 code units of a UTF-8 text. A byte sequence that is not UTF-8
// becomes U+FFFD, one for each maximal ill-formed part.
std::vector<mxChar> utf16_units(const char* text, size_t length);

// Writes the UTF-8 form of `count` code units (mxChar, unaligned) into `buffer`: whole
// characters only, at most size - 1 bytes, then a terminating zero. A lone
// surrogate becomes U+FFFD. True when every unit fitted.
bool write_utf8(const void* units, size_t count, char* buffer, size_t size);

// The whole text of a char array in UTF-8; empty for any other value.
std::string utf8_text_of(const mxArray* a);

}  // namespace host
