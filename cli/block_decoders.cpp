/*
 * Both writers hand the run a callback and return, so the rows appear later, as the run steps.
 * Each callback therefore shares ownership of its CsvLine but holds the output file by reference,
 * and the caller must keep that file open until the stepping ends. A csv header goes out at once,
 * ahead of any row.
 */
#include "cli/block_decoders.h"

#include <cstdio>
#include <memory>

#include "sim/chart_catalog.h"
#include "sim/csv_format.h"
#include "sim/decoders/link_format.h"
#include "sim/decoders/link_frames.h"
#include "sim/decoders/sensor_table.h"
#include "sim/decoders/sensor_warning.h"

namespace cli {

void write_frames(sim::Run& run, const std::string& block, OutputFile& out, sim::RecordFormat format) {
  auto line = std::make_shared<sim::CsvLine>();
  if (format == sim::RecordFormat::csv) {
    line->text(sim::kStepColumn).text("offset");
    // The names come from the output ports of chart Brimlow 6, and have to match the payload bytes
    // one for one for rows and header to line up.
    for (const std::string& c : sim::column_names(sim::find_chart("Brimlow", 6)->outputs)) line->text(c);
    out.write(line->end());
  }
  sim::watch_frames(run, block, [&out, format, line](const sim::CompletedFrame& f) {
    if (format == sim::RecordFormat::raw) return out.write(f.payload, sim::kPayloadBytes);
    out.write(line->integer(f.step).integer(f.offset).elements(SS_UINT8, f.payload, sim::kPayloadBytes).end());
  });
}

void write_sensor_table(sim::Run& run, const std::string& block, OutputFile& out) {
  auto line = std::make_shared<sim::CsvLine>();
  sim::append_sensor_header(*line);
  out.write(line->end());
  // Shared with the observer so that what it remembers carries over from step to step; one made
  // per step could not hold the warning to a single time.
  auto far = std::make_shared<sim::FarFromTowersOnce>();
  const sim::Block& sensor = run.block(block);
  run.add_observer([&out, &sensor, line, far](const sim::Run& r) {
    sim::SensorStep s = sim::read_sensor_block(sensor);
    sim::append_sensor_row(*line, r.steps(), s);
    out.write(line->end());
    if (auto warning = far->after(r.steps(), s)) std::fprintf(stderr, "brimlow: %s\n", warning->c_str());
  });
}

}  // namespace cli
