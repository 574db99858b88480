// What `brimlow block` writes instead of a block's records when asked to
// decode them: the frames an assembler completed (--frames), or the
// sensor's readings as a table (--decode).
#pragma once

#include "cli/output_file.h"
#include "sim/records.h"
#include "sim/run.h"

namespace cli {

// Per completed frame: raw, its 80 bytes; csv, "step,offset," and the bytes.
void write_frames(sim::Run& run, const std::string& block, OutputFile& out, sim::RecordFormat format);

// Per step a row of the sensor table (csv); a warning on stderr, once, when
// every tower heard is far away.
void write_sensor_table(sim::Run& run, const std::string& block, OutputFile& out);

}  // namespace cli
