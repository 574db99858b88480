// Libraries of this project that the product loads on first use, because
// they pull in large libraries of their own that most runs never need:
// libbrimlow_mat.so (MAT-files, through libmatio and HDF5) and
// libbrimlow_fmu_export.so (export-fmu's archive and description, through
// libzip and pugixml). Each gives one table of functions through one entry;
// it is found only where sim/install_paths.h finds what ships beside the
// binaries, and stays loaded for the life of the process.
#pragma once

#include <string>

namespace sim {

// The table that `entry` of the shipped library `file` returns, loading the
// library the first time. `purpose` says in a message what the library
// does ("reads and writes MAT-files"). Throws std::runtime_error naming the
// file when it is missing, is not a library or has no such entry.
const void* shipped_library_table(const std::string& file, const char* entry, const char* purpose);

template <class Table>
const Table& shipped_library(const std::string& file, const char* entry, const char* purpose) {
  return *static_cast<const Table*>(shipped_library_table(file, entry, purpose));
}

}  // namespace sim
