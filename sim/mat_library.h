// The table of libbrimlow_mat.so (sim/shipped_library.h): the two functions
// of sim/mat_file.h that use libmatio. The library holds sim/mat_file.cpp,
// sim/mat_structure.cpp and sim/memory_file.cpp; a binary that loads it
// links sim/mat_library_loader.cpp, one that does not links those three.
#pragma once

#include <string>
#include <vector>

#include "mx_array.h"

namespace sim {

struct MatLibrary {
  std::vector<unsigned char> (*file_bytes)(const std::string& name, const mxArray* value);
  mxArray* (*read_variable)(const std::vector<unsigned char>& bytes, const std::string& origin,
                            const std::string& name);
};

constexpr const char* kMatLibraryFile = "libbrimlow_mat.so";
constexpr const char* kMatLibraryEntry = "brimlow_mat_library";

}  // namespace sim
