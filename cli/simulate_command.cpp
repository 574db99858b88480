// `brimlow simulate`: runs the default model (models/default.json) and
// prints a summary: each decoded frame, the uplink values in link byte
// order, and per step the towers the sensor heard.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/run_outcome.h"
#include "sim/chart_catalog.h"
#include "sim/decoders/sensor_reading.h"
#include "sim/model_file.h"
#include "sim/run.h"

namespace cli {

namespace {

double value_of(const void* port) {
  double v;
  std::memcpy(&v, port, sizeof v);
  return v;
}

// The decoder's frame at this step, or a note that the assembler repeated
// its last one (zeros before the first).
struct FrameRows {
  int frames = 0;
  double last_time = -1;
  std::string rows;

  void add(long step, const double* v) {
    char text[160];
    bool none_yet = frames == 0 && v[0] == 0 && v[1] == 0;
    if (!none_yet && v[0] != last_time) {
      ++frames;
      last_time = v[0];
      std::snprintf(text, sizeof text, "%5ld %8.2f %10.5f %10.5f %8.1f %8.2f %8.2f\n", step, v[0], v[1], v[2], v[3],
                    v[7], v[9]);
    } else {
      std::snprintf(text, sizeof text, "%5ld   (no new frame)\n", step);
    }
    rows += text;
  }
};

// The position the sensor flew through at this step and the towers it heard.
std::string sensor_row(const sim::Block& sensor, long step) {
  char text[256];
  int n = std::snprintf(text, sizeof text, "%5ld %9.4f %9.4f %6.0f ", step, value_of(sensor.input(0)),
                        value_of(sensor.input(1)), value_of(sensor.input(2)));
  double ids[sim::kSensorSlots], tas[sim::kSensorSlots];
  for (int slot = 0; slot < sim::kSensorSlots; ++slot) {
    ids[slot] = value_of(sensor.output(1 + slot));
    tas[slot] = value_of(sensor.output(1 + sim::kSensorSlots + slot));
  }
  sim::SensorReading r = sim::decode_sensor(ids, tas);
  for (int k = 0; k < r.heard; ++k) {
    const sim::TowerHeard& t = r.towers[static_cast<size_t>(k)];
    n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %4.0f:%-3.0f", t.cell_id, t.timing_advance);
  }
  std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "  (%d heard)", r.heard);
  return text;
}

void print_uplink(const sim::Block& encoder) {
  const auto* values = static_cast<const double*>(encoder.input(0));
  const auto* bytes = static_cast<const unsigned char*>(encoder.output(1));
  std::printf("\nUplink: the byte-order encoder (chart 7) puts 33 values into link byte order\n");
  for (int v : {0, 1, 7, 32}) {
    std::printf("  %8g  ->", values[v]);
    for (int b = 0; b < 8; ++b) std::printf(" %02x", bytes[8 * v + b]);
    std::printf("\n");
  }
}

std::uintmax_t capture_bytes(const sim::Model& model) {
  std::error_code ec;
  for (const sim::Source& s : model.sources)
    if (s.name == "capture") return std::filesystem::file_size(s.file, ec);
  return 0;
}

int run_simulate(std::optional<long> steps) {
  sim::Model model = sim::read_model_file(sim::default_model_path());
  if (steps) model.steps = steps;
  sim::Module module;
  sim::Run run(module, std::move(model));
  FrameRows frames;
  std::vector<std::string> sensor_rows;
  run.add_observer([&](const sim::Run& r) {
    frames.add(r.steps(), static_cast<const double*>(r.block("decoder").output(1)));
    sensor_rows.push_back(sensor_row(r.block("sensor"), r.steps()));
  });
  int sent = run.model().notes.value("capture_frames", 0);
  std::printf("Default model: %ld steps of the aircraft's link path and its cellular sensor\n", *run.model().steps);
  std::printf("\nDownlink: a capture of %ju bytes (%d telemetry frames behind some noise) in %d-byte chunks\n"
              "through the frame assembler (chart 6) into the frame decoder (chart 5)\n",
              capture_bytes(run.model()), sent, static_cast<int>(sim::find_chart("Brimlow", 6)->inputs[0].width));
  std::printf("%5s %8s %10s %10s %8s %8s %8s\n", "step", "time", "lat", "lon", "alt", "airspeed", "battery");
  sim::RunOutcome outcome = sim::run_to_end(run);
  std::printf("%s", frames.rows.c_str());
  if (outcome.failure == sim::RunFailure::none) {
    std::printf("Frames found: %d of %d sent\n", frames.frames, sent);
    print_uplink(run.block("encoder"));
    std::printf("\nCellular sensor (chart 2 of Marrowfield) along the flight: towers heard as CellID:TA\n");
    std::printf("%5s %9s %9s %6s  towers\n", "step", "lat", "lon", "alt");
    for (const std::string& row : sensor_rows) std::printf("%s\n", row.c_str());
  }
  return report_outcome(outcome);
}

}  // namespace

Command add_simulate_command(CLI::App& app) {
  auto steps = std::make_shared<std::optional<long>>();
  auto* cmd = app.add_subcommand("simulate", "Run the built-in default model and print a summary");
  cmd->add_option("--steps", *steps, "Number of steps (default: the model's 22, the capture and one idle step)")
      ->check(CLI::PositiveNumber);
  return {cmd, [steps] { return run_simulate(*steps); }};
}

}  // namespace cli
