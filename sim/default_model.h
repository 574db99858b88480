// The built-in default model: the aircraft's link path (a capture of the
// byte stream through the frame assembler into the frame decoder, and the
// byte-order encoder for values sent up the link) and the cellular sensor
// flown along a path over the tower area.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sim/engine.h"

namespace sim {

struct DefaultModel {
  Block* assembler;
  Block* decoder;
  Block* encoder;
  Block* sensor;
};

// Adds the model's blocks and connections to the engine.
DefaultModel build_default_model(Engine& engine);

// The built-in capture: back-to-back frames of telemetry starting some
// bytes into the first chunk, with a few noise bytes between frames.
const std::string& builtin_capture();
int builtin_capture_frames();
constexpr int kChunkBytes = 83;

// The 33 values the encoder sends up the link.
const std::array<double, 33>& builtin_uplink_values();

// The aircraft's position at step k: latitude, longitude, altitude.
std::array<double, 3> flight_position(int k);

// Fills the model's source inputs for step k (a chunk of the capture, the
// uplink values, the position).
void feed_default_model(const DefaultModel& model, int k);

}  // namespace sim
