/*
 * Reads the 'snapshot' variable and returns just its machine and chart, with no engine or block
 * needed.
 */
#include "sim/snapshot_file_chart.h"

#include <stdexcept>

#include "owned_array.h"
#include "sim/mat_file.h"
#include "sim/snapshot_file.h"

namespace sim {

SnapshotChart snapshot_file_chart(const std::string& path) {
  host::OwnedArray file;
  try {
    file.reset(read_mat_variable(path, "snapshot"));
  } catch (const std::runtime_error& e) {
    throw SnapshotFileError(e.what());
  }
  const mxArray* s = file.get();
  // A value that is not a 1x1 struct leaves machine null, and chart with it, so the single test
  // below covers that too.
  const mxArray* machine = mxIsStruct(s) && mxGetNumberOfElements(s) == 1 ? mxGetField_700(s, 0, "machine") : nullptr;
  const mxArray* chart = machine ? mxGetField_700(s, 0, "chart") : nullptr;
  if (!machine || !mxIsChar(machine) || !chart || !mxIsDouble(chart) || mxGetNumberOfElements(chart) != 1)
    throw SnapshotFileError(path + ": the snapshot names no machine and chart");
  // One char more for the terminating zero that mxGetString_730 writes; returning through c_str()
  // drops it again.
  std::string name(mxGetNumberOfElements(machine) + 1, '\0');
  mxGetString_730(machine, name.data(), name.size());
  return {name.c_str(), mxGetScalar(chart)};
}

}  // namespace sim
