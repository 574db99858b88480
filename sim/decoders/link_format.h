// The link's byte stream: frames of a three-byte header, 171 171 170, and an
// 80-byte payload of ten doubles, each most significant byte first; the
// frame assembler (chart 6 of Brimlow) takes the stream 83 bytes per step.
#pragma once

#include "charts/link/c5_definition.h"
#include "charts/link/c6_definition.h"

namespace sim {

constexpr int kLinkChunkBytes = chart::c6::kChunkLength;     // stream bytes per assembler step
constexpr int kHeaderBytes = 3;                              // before each payload
constexpr unsigned char kHeaderMark = chart::c6::kHeaderByte;     // the first and second header byte
constexpr unsigned char kHeaderEnd = chart::c6::kHeaderLastByte;  // the third header byte
constexpr int kPayloadBytes = chart::c6::kPayloadLength;     // of a frame
constexpr int kFrameValues = chart::c5::kValues;             // doubles per payload
constexpr int kFrameBytes = kHeaderBytes + kPayloadBytes;

}  // namespace sim
