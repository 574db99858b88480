// The frames of a decoded capture gathered into batches: each frame's
// payload and values are copied as its step completes it, and the batch is
// handed over whole once it is full (or the run has ended), so that a
// caller pays one call per batch and can write the values in one piece.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>

#include "sim/decoders/link_format.h"

namespace sim {

// A frame of a decoded capture.
struct CaptureFrame {
  long number;            // 1 for the first frame
  long step;              // the step that completed it
  int64_t offset;         // the stream offset of its header in the capture
  const uint8_t* payload; // its 80 bytes; null in a batch made without payloads
  const double* values;   // the ten values the decoder made of them
};  // the pointers are valid during the call

// Frames handed over together, in stream order.
struct CaptureBatch {
  std::span<const CaptureFrame> frames;
  std::span<const double> values;  // every frame's ten values, one frame after another
};  // valid during the call

using CaptureBatchCallback = std::function<void(const CaptureBatch&)>;

class FrameBatch {
 public:
  // Frames a batch holds: 80 KB of values.
  static constexpr size_t kFrames = 1024;

  // Without payloads a batch keeps each frame's values alone.
  enum class Payloads { kept, dropped };
  explicit FrameBatch(const CaptureBatchCallback& deliver, Payloads payloads = Payloads::kept);
  // A frame just completed: numbered on from the last; its bytes are copied.
  // Inline, since a capture adds a frame at almost every step.
  void add(long step, int64_t offset, const uint8_t* payload, const double* values) {
    uint8_t* p = payloads_ ? payloads_.get() + count_ * kPayloadBytes : nullptr;
    double* v = values_.get() + count_ * kFrameValues;
    if (p) std::memcpy(p, payload, kPayloadBytes);
    std::memcpy(v, values, kFrameValues * sizeof(double));
    frames_[count_] = {++number_, step, offset, p, v};
    if (++count_ == kFrames) hand_over();
  }
  // The frames gathered, if any, to the callback.
  void hand_over();
  long frames() const { return number_; }

 private:
  const CaptureBatchCallback& deliver_;
  std::unique_ptr<CaptureFrame[]> frames_;
  std::unique_ptr<uint8_t[]> payloads_;
  std::unique_ptr<double[]> values_;
  size_t count_ = 0;  // frames gathered
  long number_ = 0;   // of the last frame added
};

}  // namespace sim
