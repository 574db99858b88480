// Array values in MAT-files (level 5), through libmatio: every class the
// snapshots use (numeric, logical, char, struct, cell) keeps its class,
// size and every bit. libmatio reads and writes only bytes held in memory:
// a file is read whole and its structure checked (sim/mat_structure.h)
// before libmatio sees it, and written through a temporary file that takes
// the target's place at the end (sim/output_file.h). The two functions over
// bytes are the ones that use libmatio (sim/mat_file.cpp); the command line
// and the Python package load them from libbrimlow_mat.so when they first
// read or write a MAT-file (sim/mat_library.h).
#pragma once

#include <string>
#include <vector>

#include "mx_array.h"

namespace sim {

// The bytes of a MAT-file that holds `value` as its only variable `name`;
// throws std::runtime_error when libmatio cannot write it.
std::vector<unsigned char> mat_file_bytes(const std::string& name, const mxArray* value);

// Writes such a file whole; throws std::runtime_error naming the file.
void write_mat_variable(const std::string& path, const std::string& name, const mxArray* value);

// The variable `name` of a MAT-file's bytes as a new array value (owned by
// the caller); throws std::runtime_error beginning with `origin` when the
// bytes are not a whole MAT-file or hold no such variable.
mxArray* read_mat_variable(const std::vector<unsigned char>& bytes, const std::string& origin,
                           const std::string& name);
// The same for a file, read whole first.
mxArray* read_mat_variable(const std::string& path, const std::string& name);

// The most bytes a file read whole may hold.
constexpr size_t kMatFileLimit = size_t{64} << 20;

}  // namespace sim
