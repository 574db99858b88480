#include "cli/simulate_command.h"

#include <cstdio>
#include <cstring>

#include "sim/chart_catalog.h"
#include "sim/engine.h"
#include "sim/link_stream.h"

namespace cli {

namespace {

sim::BlockDesc block_of(const char* path, const char* machine, int chart) {
  auto ports = sim::chart_ports(machine, chart);
  return {path, machine, static_cast<double>(chart), ports->inputs, ports->outputs, -1, {}};
}

}  // namespace

int run_simulate(int steps) {
  sim::Module module;
  sim::Engine engine(module);
  sim::Block& decoder = engine.add_block(block_of("Brimlow/Link/Frame decoder", "Brimlow", 5));
  std::printf("Default model: %d steps of the frame decoder (chart 5 of Brimlow) over built-in telemetry frames\n\n",
              steps);
  std::printf("%5s", "step");
  for (const char* name : sim::kTelemetryNames) std::printf(" %12s", name);
  std::printf("\n");
  int status = 0;
  try {
    engine.start();
    for (int k = 0; k < steps; ++k) {
      sim::Payload frame = sim::encode_payload(sim::telemetry(k));
      std::memcpy(decoder.input(0), frame.data(), frame.size());
      engine.step();
      const auto* values = static_cast<const double*>(decoder.output(1));
      std::printf("%5d", k + 1);
      for (int v = 0; v < sim::kFrameValues; ++v) std::printf(" %12.6g", values[v]);
      std::printf("\n");
    }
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
