// How a snapshot file's values are compared with a block's: by class,
// number of elements and every element, whichever way a vector lies, so a
// file from another MAT-file writer (row vectors where ours are columns)
// reads as the same.
#pragma once

#include <string>

#include "mx_array.h"
#include "sim/chart_catalog.h"

namespace sim {

// "1x3 double".
std::string shape_of(const mxArray* a);

// Same class, same number of elements and the same elements (field names
// and values in order, for structs and cells), at any dimensions.
bool same_content(const mxArray* a, const mxArray* b);

// A text of printable characters in one row or column; false otherwise.
bool plain_text(const mxArray* a, std::string& text);

// The element as the block holds it (`element`'s class, n-by-1), a new
// value; null with `refusal` saying what is wrong ("must be 200x1 uint8 or
// empty, not 3x1 uint8"). An empty double stands for an empty element.
mxArray* in_element_shape(const mxArray* value, const SnapshotElement& element, std::string& refusal);

}  // namespace sim
