// `brimlow simulate`: runs the default model (models/default.json) and
// prints a summary: each frame the assembler completed with its values, the
// uplink values in link byte order, and per step the towers the sensor heard.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/number_options.h"
#include "cli/run_outcome.h"
#include "sim/chart_catalog.h"
#include "sim/decoders/link_format.h"
#include "sim/decoders/link_frames.h"
#include "sim/decoders/sensor_table.h"
#include "sim/decoders/sensor_warning.h"
#include "sim/model_file.h"
#include "sim/run.h"

namespace cli {

namespace {

// A row per frame the assembler completed: its step and offset in the
// capture, and some of the values the decoder made of it.
std::string frame_row(int number, const sim::CompletedFrame& f, const double* v) {
  // v must reach at least index 9, the last value printed. The row carries its own newline, unlike
  // sensor_row()'s, and its widths match the heading in run_simulate().
  char text[160];
  std::snprintf(text, sizeof text, "%5d %5ld %7lld %8.2f %10.5f %10.5f %8.1f %8.2f %8.2f\n", number, f.step,
                static_cast<long long>(f.offset), v[0], v[1], v[2], v[3], v[7], v[9]);
  return text;
}

// The position the sensor flew through at this step and the towers it heard.
std::string sensor_row(const sim::SensorStep& s, long step) {
  char text[256];
  int n = std::snprintf(text, sizeof text, "%5ld %9.4f %9.4f %6.0f %6d", step, s.lat, s.lon, s.alt, s.reading.heard);
  // The room left after the n characters written so far. n must stay below the size of text, or
  // the unsigned difference wraps.
  auto at = [&] { return sizeof text - static_cast<size_t>(n); };
  // towers[0] is the nearest and is read only when a tower was heard; otherwise the row ends with
  // the count 0.
  if (s.reading.heard > 0)
    n += std::snprintf(text + n, at(), " %6.1f km ", sim::range_metres(s.reading.towers[0].timing_advance) / 1000);
  for (int k = 0; k < s.reading.heard; ++k) {
    const sim::TowerHeard& t = s.reading.towers[static_cast<size_t>(k)];
    n += std::snprintf(text + n, at(), " %4.0f:%-3.0f", t.cell_id, t.timing_advance);
  }
  std::string row = text;
  // The left-aligned timing advance pads short numbers with blanks, so a row ending in "12:7  " is
  // cut to "12:7".
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

// Reads the encoder's ports as they stand after the last step, so it belongs after the run.
void print_uplink(const sim::Block& encoder) {
  const auto* values = static_cast<const double*>(encoder.input(0));
  const auto* bytes = static_cast<const unsigned char*>(encoder.output(1));
  std::printf("\nUplink: the byte-order encoder (chart 7) puts 33 values into link byte order\n");
  // A sample of the 33 values, with the first and the last among them.
  for (int v : {0, 1, 7, 32}) {
    std::printf("  %8g  ->", values[v]);
    // Each value takes 8 bytes, so value 7 is shown from bytes 56 to 63.
    for (int b = 0; b < 8; ++b) std::printf(" %02x", bytes[8 * v + b]);
    std::printf("\n");
  }
}

// Gives 0 for a model without a source named "capture".
std::uintmax_t capture_bytes(const sim::Model& model) {
  std::error_code ec;
  for (const sim::Source& s : model.sources)
    if (s.name == "capture") return std::filesystem::file_size(s.file, ec);
  return 0;
}

// The summary's rows, gathered while the model runs.
struct SummaryRows {
  // Finished text rows, filled by callbacks during the run and printed after it.
  std::vector<std::string> frames, sensor, warnings;
  sim::FarFromTowersOnce far;
};

// Both callbacks hold a reference to rows, so rows must stay in place until the run has ended.
// Call this before the first step, or the steps already taken are missing from the summary.
void gather_rows(sim::Run& run, SummaryRows& rows) {
  // Fetched once and read at every completed frame, which relies on the decoder's output buffer
  // keeping its address throughout the run.
  const auto* values = static_cast<const double*>(run.block("decoder").output(1));
  sim::watch_frames(run, "assembler", [&rows, values](const sim::CompletedFrame& f) {
    rows.frames.push_back(frame_row(static_cast<int>(rows.frames.size()) + 1, f, values));
  });
  run.add_observer([&rows](const sim::Run& r) {
    sim::SensorStep s = sim::read_sensor_block(r.block("sensor"));
    rows.sensor.push_back(sensor_row(s, r.steps()));
    // far is kept in rows because it carries its state from step to step; it gives a warning only
    // at some steps, and an empty result adds no row.
    if (auto warning = rows.far.after(r.steps(), s)) rows.warnings.push_back(*warning);
  });
}

// model.steps must hold a value here, from the model file or from the command line.
void print_heading(const sim::Model& model, int sent) {
  std::printf("Default model: %ld steps of the aircraft's link path and its cellular sensor\n", *model.steps);
  std::printf("\nDownlink: a capture of %ju bytes (%d telemetry frames behind some noise) in %d-byte chunks\n"
              "through the frame assembler (chart 6) into the frame decoder (chart 5); each frame the assembler\n"
              "completed, at its step and the offset of its header in the capture\n",
              capture_bytes(model), sent, sim::kLinkChunkBytes);
}

void print_sensor(const SummaryRows& rows) {
  std::printf("\nCellular sensor (chart 2 of Marrowfield) along the flight: the towers heard, nearest first,\n"
              "as cell:timing advance (steps of %g m), and the range of the nearest\n",
              sim::kMetresPerTimingAdvance);
  std::printf("%5s %9s %9s %6s %6s %9s  towers\n", "step", "lat", "lon", "alt", "heard", "nearest");
  for (const std::string& row : rows.sensor) std::printf("%s\n", row.c_str());
  for (const std::string& w : rows.warnings) std::printf("%s\n", w.c_str());
}

int run_simulate(std::optional<long> steps) {
  sim::Model model = sim::read_model_file(sim::default_model_path());
  // The count has to be replaced before the model is moved into the run; from then on the model is
  // reached through run.model().
  if (steps) model.steps = steps;
  sim::Module module;
  sim::Run run(module, std::move(model));
  SummaryRows rows;
  gather_rows(run, rows);
  // Taken from the model's notes, not counted in the capture; 0 when the note is absent.
  int sent = run.model().notes.value("capture_frames", 0);
  print_heading(run.model(), sent);
  // The callbacks gather rows while this runs and nothing is printed from them until it returns,
  // so the frame table comes out in one piece.
  sim::RunOutcome outcome = sim::run_to_end(run);
  std::printf("%5s %5s %7s %8s %10s %10s %8s %8s %8s\n", "frame", "step", "offset", "time", "lat", "lon", "alt",
              "airspeed", "battery");
  for (const std::string& row : rows.frames) std::printf("%s", row.c_str());
  // Frames completed before a failure are still listed above, but the totals, the uplink and the
  // sensor table appear only for a run without one.
  if (outcome.failure == sim::RunFailure::none) {
    std::printf("Frames found: %zu of %d sent\n", rows.frames.size(), sent);
    print_uplink(run.block("encoder"));
    print_sensor(rows);
  }
  return report_outcome(outcome);
}

}  // namespace

Command add_simulate_command(CLI::App& app) {
  // Stays empty unless the option is given, and an empty value leaves the model's own step count
  // alone. The lambda's copy keeps it alive for parsing and for the run.
  auto steps = std::make_shared<std::optional<long>>();
  auto* cmd = app.add_subcommand("simulate", "Run the built-in default model and print a summary");
  add_steps_option(cmd, *steps, "Number of steps (default: the model's 22, the capture and one idle step)");
  return {cmd, [steps] { return run_simulate(*steps); }};
}

}  // namespace cli
