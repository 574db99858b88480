// The link's byte stream: frames of a three-byte header, 171 171 170, and an
// 80-byte payload of ten doubles, each most significant byte first; the
// frame assembler (chart 6 of Brimlow) takes the stream 83 bytes per step.
#pragma once

namespace sim {

constexpr int kLinkChunkBytes = 83;           // stream bytes per assembler step
constexpr int kHeaderBytes = 3;               // before each payload
constexpr unsigned char kHeaderMark = 171;    // the first and second header byte
constexpr unsigned char kHeaderEnd = 170;     // the third header byte
constexpr int kPayloadBytes = 80;             // of a frame
constexpr int kFrameValues = 10;              // doubles per payload
constexpr int kFrameBytes = kHeaderBytes + kPayloadBytes;

}  // namespace sim
