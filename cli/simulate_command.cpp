#include "cli/simulate_command.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/default_model.h"
#include "sim/link_stream.h"

namespace cli {

namespace {

int chunks() { return static_cast<int>(sim::builtin_capture().size() / sim::kChunkBytes); }

// The towers the sensor heard at step k, decoded from its outputs:
// CellIDk = id * 10 + 0.1 and TAk = ta + 0.1, 0.1 for a slot that heard none.
std::string sensor_row(const sim::Block& sensor, int k) {
  std::array<double, 3> p = sim::flight_position(k);
  char text[256];
  int n = std::snprintf(text, sizeof text, "%5d %9.4f %9.4f %6.0f ", k + 1, p[0], p[1], p[2]);
  int heard = 0;
  for (int slot = 0; slot < 7; ++slot) {
    double id = *static_cast<const double*>(sensor.output(1 + slot));
    double ta = *static_cast<const double*>(sensor.output(8 + slot));
    if (id == 0.1 && ta == 0.1) continue;
    ++heard;
    n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %4.0f:%-3.0f", std::round((id - 0.1) / 10),
                       std::round(ta - 0.1));
  }
  std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "  (%d heard)", heard);
  return text;
}

void print_encoder(const sim::Block& encoder) {
  const auto& values = sim::builtin_uplink_values();
  const auto* bytes = static_cast<const unsigned char*>(encoder.output(1));
  std::printf("\nUplink: the byte-order encoder (chart 7) puts 33 values into link byte order\n");
  for (int v : {0, 1, 7, 32}) {
    std::printf("  %8g  ->", values[static_cast<size_t>(v)]);
    for (int b = 0; b < 8; ++b) std::printf(" %02x", bytes[8 * v + b]);
    std::printf("\n");
  }
}

}  // namespace

int run_simulate(int steps) {
  if (steps <= 0) steps = chunks() + 1;
  sim::Module module;
  sim::Engine engine(module);
  sim::DefaultModel model = sim::build_default_model(engine);
  std::printf("Default model: %d steps of the aircraft's link path and its cellular sensor\n", steps);
  std::printf("\nDownlink: a capture of %zu bytes (%d telemetry frames behind some noise) in %d-byte chunks\n"
              "through the frame assembler (chart 6) into the frame decoder (chart 5)\n",
              sim::builtin_capture().size(), sim::builtin_capture_frames(), sim::kChunkBytes);
  std::printf("%5s %8s %10s %10s %8s %8s %8s\n", "step", "time", "lat", "lon", "alt", "airspeed", "battery");

  int status = 0, frames = 0;
  double last_time = -1;
  std::vector<std::string> sensor_rows;
  try {
    engine.start();
    for (int k = 0; k < steps; ++k) {
      sim::feed_default_model(model, k);
      engine.step();
      // The assembler repeats its last frame (zeros before the first) while no new one completes.
      const auto* v = static_cast<const double*>(model.decoder->output(1));
      bool none_yet = frames == 0 && v[0] == 0 && v[1] == 0;
      if (!none_yet && v[0] != last_time) {
        ++frames;
        last_time = v[0];
        std::printf("%5d %8.2f %10.5f %10.5f %8.1f %8.2f %8.2f\n", k + 1, v[0], v[1], v[2], v[3], v[7], v[9]);
      } else {
        std::printf("%5d   (no new frame)\n", k + 1);
      }
      sensor_rows.push_back(sensor_row(*model.sensor, k));
    }
    std::printf("Frames found: %d of %d sent\n", frames, sim::builtin_capture_frames());
    print_encoder(*model.encoder);
    std::printf("\nCellular sensor (chart 2 of Marrowfield) along the flight: towers heard as CellID:TA\n");
    std::printf("%5s %9s %9s %6s  towers\n", "step", "lat", "lon", "alt");
    for (const std::string& row : sensor_rows) std::printf("%s\n", row.c_str());
  } catch (const sim::SimulationError& e) {
    std::fprintf(stderr, "%s: %s\n", e.where.c_str(), e.what());
    status = 1;
  }
  try {
    engine.terminate();
  } catch (const sim::SimulationError& e) {
    std::fprintf(stderr, "%s: %s\n", e.where.c_str(), e.what());
    status = 1;
  }
  return status;
}

}  // namespace cli
