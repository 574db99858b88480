/*
 * Makes telemetry values that depend only on k and packs them into a frame's payload, so a test
 * can compute what it expects to be decoded. Names and values share one order.
 */
#include "tests/support/telemetry.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace testing_support {

const char* const kTelemetryNames[kFrameValues] = {"time",  "lat",   "lon",      "alt",      "roll",
                                                   "pitch", "yaw",   "airspeed", "climb",    "battery"};

Payload encode_payload(const std::array<double, kFrameValues>& values) {
  Payload p{};
  for (int v = 0; v < kFrameValues; ++v) {
    uint64_t bits = std::bit_cast<uint64_t>(values[v]);
    // Most significant byte first: 1.0 is 0x3FF0000000000000, so its bytes begin 3F F0.
    for (int b = 0; b < 8; ++b) p[8 * v + b] = static_cast<uint8_t>(bits >> (56 - 8 * b));
  }
  return p;
}

std::array<double, kFrameValues> telemetry(int k) {
  double t = 0.1 * k;
  return {t,
          44.7 + 0.0005 * k,
          -93.12 + 0.0004 * k,
          350.0 + 2.0 * k,
          5.0 * std::sin(0.3 * k),
          2.0 + std::cos(0.2 * k),
          90.0 + 1.5 * k,
          22.0 + 0.1 * k,
          2.0,
          16.8 - 0.01 * k};
}

}  // namespace testing_support
