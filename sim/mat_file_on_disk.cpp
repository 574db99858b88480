// The MAT-file functions over whole files on disk, built on the two over
// bytes in memory; they use no libmatio of their own.
#include <stdexcept>

#include "sim/input_file.h"
#include "sim/mat_file.h"
#include "sim/output_file.h"

namespace sim {

void write_mat_variable(const std::string& path, const std::string& name, const mxArray* value) {
  std::vector<unsigned char> bytes;
  try {
    bytes = mat_file_bytes(name, value);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("cannot write " + path + ": " + e.what());
  }
  OutputFile file(path);
  file.write(bytes.data(), bytes.size());
  file.commit();
}

mxArray* read_mat_variable(const std::string& path, const std::string& name) {
  return read_mat_variable(read_whole_input(path, kMatFileLimit), path, name);
}

}  // namespace sim
