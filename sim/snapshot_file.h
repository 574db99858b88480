// Snapshot files: a block's simulation state in a MAT-file, as one variable
// `snapshot`, a struct of
//   machine, chart   the block's chart
//   checksum         the chart's four checksum numbers (1-by-4 double)
//   values           the raw snapshot elements in layout order (n-by-1 cell)
//   description      the chart's snapshot description
//   pending_input    the input bytes the run had read and no step used
//                    (uint8 n-by-1); a run that loads the file reads them
//                    before its own input. A file without it has none.
// A file from another MAT-file writer loads when every element has the
// right class and number of elements, whichever way its vectors lie.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "sim/engine.h"

namespace sim {

// A snapshot file that cannot be written, or that is missing, damaged or of
// another chart: the message names the file and the item.
struct SnapshotFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The bytes of the block's snapshot file now, with the pending input.
std::vector<unsigned char> snapshot_file_bytes(Engine& engine, Block& block,
                                               const std::vector<unsigned char>& pending_input = {});
void save_snapshot_file(Engine& engine, Block& block, const std::string& path,
                        const std::vector<unsigned char>& pending_input = {});

// Checks the whole file against the block's snapshot before the block sees
// any of it, so a bad file changes nothing; gives the pending input.
std::vector<unsigned char> load_snapshot_file(Engine& engine, Block& block, const std::string& path);
// The same for a file's bytes; `origin` names them in messages.
std::vector<unsigned char> load_snapshot_bytes(Engine& engine, Block& block, const std::vector<unsigned char>& bytes,
                                               const std::string& origin);

// The file's variable `snapshot` (owned by the caller), a 1x1 struct, and
// one of its fields; both throw SnapshotFileError naming the file.
mxArray* read_snapshot_struct(const std::string& path);
const mxArray* snapshot_field(const mxArray* snapshot, const char* name, const std::string& path);

}  // namespace sim
