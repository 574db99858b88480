/*
 * Adds four blocks to an engine and makes their inputs from the step number alone, so that every
 * run sees the same data. feed_default_model is to be called before the engine's step k. It fills
 * the assembler, encoder and sensor, while the decoder gets its input through the connection from
 * the assembler.
 */
#include "sim/default_model.h"

#include <cmath>
#include <cstring>

#include "sim/chart_catalog.h"
#include "sim/link_stream.h"

namespace sim {

namespace {

constexpr int kFrames = 20;
constexpr int kLeadingNoise = 9;

BlockDesc block_of(const char* path, const char* machine, int chart) {
  auto ports = chart_ports(machine, chart);
  return {path, machine, static_cast<double>(chart), ports->inputs, ports->outputs, -1, {}};
}

std::string make_capture() {
  std::string s;
  // These bytes put the first frame at offset 9, so frames do not line up with chunks.
  for (int i = 0; i < kLeadingNoise; ++i) s.push_back(static_cast<char>(0x30 + i));
  for (int k = 0; k < kFrames; ++k) {
    s += "\xAB\xAB\xAA";
    Payload p = encode_payload(telemetry(k));
    // Appended with its length, since a payload may hold zero bytes.
    s.append(reinterpret_cast<const char*>(p.data()), p.size());
    if (k == 6 || k == 13) s += "\x5A\xA5";  // line noise between two frames
  }
  // The recorder stops on a whole chunk, padding with idle bytes.
  while (s.size() % kChunkBytes != 0) s.push_back('\0');
  return s;
}

}  // namespace

const std::string& builtin_capture() {
  static const std::string capture = make_capture();
  return capture;
}

int builtin_capture_frames() { return kFrames; }

const std::array<double, 33>& builtin_uplink_values() {
  static const std::array<double, 33> values = [] {
    std::array<double, 33> v{};
    // Gives -1.75 at index 1, 0 at index 8 and 5.75 at index 31.
    for (int i = 0; i < 33; ++i) v[static_cast<size_t>(i)] = i == 0 ? 1.0 : 0.25 * i - 2.0;
    // Replaces 6.0 by negative zero, which compares equal to 0.0 and differs only in its sign bit.
    v[32] = -0.0;
    return v;
  }();
  return values;
}

std::array<double, 3> flight_position(int k) {
  return {44.62 + 0.008 * k, -93.23 + 0.013 * k, 450.0 + 15.0 * k};
}

DefaultModel build_default_model(Engine& engine) {
  DefaultModel m;
  // Blocks step in the order they are added, so the assembler goes before the decoder that reads
  // it.
  m.assembler = &engine.add_block(block_of("Brimlow/Link/Frame assembler", "Brimlow", 6));
  m.decoder = &engine.add_block(block_of("Brimlow/Link/Frame decoder", "Brimlow", 5));
  m.encoder = &engine.add_block(block_of("Brimlow/Link/Byte-order encoder", "Brimlow", 7));
  m.sensor = &engine.add_block(block_of("Brimlow/Navigation/Cell sensor", "Marrowfield", 2));
  engine.connect(*m.assembler, 1, *m.decoder, 0);
  return m;
}

void feed_default_model(const DefaultModel& model, int k) {
  const std::string& capture = builtin_capture();
  size_t offset = static_cast<size_t>(k) * kChunkBytes;
  auto* chunk = static_cast<char*>(model.assembler->input(0));
  // Step 2 takes bytes 166 to 248. The capture is a whole number of chunks, so no chunk is cut
  // short.
  if (offset + kChunkBytes <= capture.size()) std::memcpy(chunk, capture.data() + offset, kChunkBytes);
  else std::memset(chunk, 0, kChunkBytes);  // the link is idle after the capture
  std::memcpy(model.encoder->input(0), builtin_uplink_values().data(), 33 * sizeof(double));
  std::array<double, 3> p = flight_position(k);
  for (int i = 0; i < 3; ++i) std::memcpy(model.sensor->input(i), &p[static_cast<size_t>(i)], sizeof(double));
}

}  // namespace sim
