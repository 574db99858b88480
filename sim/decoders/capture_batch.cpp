/*
 * Allocates a batch's blocks once, uninitialized, and empties the batch by resetting its count
 * alone, so the same memory is refilled after each hand-over.
 */
#include "sim/decoders/capture_batch.h"

#include <cstring>

#include "sim/decoders/link_format.h"

namespace sim {

// The callback is held by reference, so the caller's function must outlive the batch.
FrameBatch::FrameBatch(const CaptureBatchCallback& deliver, Payloads payloads)
    : deliver_(deliver),
      frames_(std::make_unique_for_overwrite<CaptureFrame[]>(kFrames)),
      payloads_(payloads == Payloads::kept ? std::make_unique_for_overwrite<uint8_t[]>(kFrames * kPayloadBytes)
                                           : nullptr),
      values_(std::make_unique_for_overwrite<double[]>(kFrames * kFrameValues)) {}

void FrameBatch::hand_over() {
  if (count_ == 0) return;
  size_t n = count_;
  count_ = 0;  // a callback that throws leaves no frame to hand over twice
  deliver_({{frames_.get(), n}, {values_.get(), n * kFrameValues}});
}

}  // namespace sim
