// Array values in MAT-files (level 5), through libmatio: every class the
// snapshots use (numeric, logical, char, struct, cell) keeps its class,
// size and every bit.
#pragma once

#include <string>

#include "mx_array.h"

namespace sim {

// Writes `value` as the file's only variable `name`; throws
// std::runtime_error naming the file when it cannot.
void write_mat_variable(const std::string& path, const std::string& name, const mxArray* value);

// The variable `name` of the file as a new array value (owned by the
// caller); throws std::runtime_error naming the file when it is missing,
// damaged or holds no such variable.
mxArray* read_mat_variable(const std::string& path, const std::string& name);

}  // namespace sim
