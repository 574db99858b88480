// The entry of libbrimlow_mat.so.
#include "sim/mat_library.h"

#include "sim/mat_file.h"

// Returns a static table, so the pointer stays valid while the library is loaded.
extern "C" const void* brimlow_mat_library() {
  static constexpr sim::MatLibrary table{&sim::mat_file_bytes, &sim::read_mat_variable};
  return &table;
}
