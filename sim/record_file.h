// A whole file of records read into memory, raw, one record after another,
// for front ends that hand them over at once (sim/block_session.h).
#pragma once

#include <string>
#include <vector>

#include "sim/records.h"

namespace sim {

// Throws RecordError naming the file (and for csv the line) when it cannot
// be read; a raw file's part-record at the end is kept as it stands.
std::vector<unsigned char> read_record_file(const std::string& path, RecordFormat format, const RecordLayout& layout);

}  // namespace sim
