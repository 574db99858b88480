// sim/mat_file.h's libmatio functions in a binary that loads them from
// libbrimlow_mat.so when a MAT-file is first read or written, so that a run
// without one never maps libmatio and what it pulls in.
#include "sim/mat_file.h"
#include "sim/mat_library.h"
#include "sim/shipped_library.h"

namespace sim {

namespace {

const MatLibrary& library() {
  static const MatLibrary& table =
      shipped_library<MatLibrary>(kMatLibraryFile, kMatLibraryEntry, "reads and writes MAT-files");
  return table;
}

}  // namespace

std::vector<unsigned char> mat_file_bytes(const std::string& name, const mxArray* value) {
  return library().file_bytes(name, value);
}

mxArray* read_mat_variable(const std::vector<unsigned char>& bytes, const std::string& origin,
                           const std::string& name) {
  return library().read_variable(bytes, origin, name);
}

}  // namespace sim
