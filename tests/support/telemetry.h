// Link data as the aircraft sends it: values encoded most significant byte
// first, ten to a frame, frames behind the header 171 171 170.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testing_support {

constexpr int kFrameValues = 10;
constexpr int kPayloadBytes = 80;

using Payload = std::array<uint8_t, kPayloadBytes>;

// The payload of ten values, each in big-endian byte order.
Payload encode_payload(const std::array<double, kFrameValues>& values);

// The telemetry of frame k of the built-in flight: time, position, attitude
// and speeds, smooth in k.
std::array<double, kFrameValues> telemetry(int k);
extern const char* const kTelemetryNames[kFrameValues];

}  // namespace testing_support
