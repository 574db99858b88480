// The structure of a MAT-file (level 5), checked against its length before
// libmatio reads any of it: the header, then every data element's tag and
// size within the file and within the element that holds it, down to each
// array's flags, dimensions, name, field names and data. A file that passes
// declares no size that a reader could read past or allocate beyond what
// its bytes hold.
#pragma once

#include <cstddef>
#include <stdexcept>

namespace sim {

// What is wrong, without the file's name: "cut short at byte N: element
// 'values' needs M more bytes", or "damaged: ..." saying which element and
// how.
struct MatStructureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws MatStructureError unless every element of the file lies whole
// within it and within its parent, and holds exactly what its size says.
void check_mat_structure(const unsigned char* bytes, size_t size);

}  // namespace sim
