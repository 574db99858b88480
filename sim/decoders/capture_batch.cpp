#include "sim/decoders/capture_batch.h"

#include <cstring>

#include "sim/decoders/link_format.h"

namespace sim {

FrameBatch::FrameBatch(const CaptureBatchCallback& deliver, Payloads payloads)
    : deliver_(deliver),
      frames_(std::make_unique_for_overwrite<CaptureFrame[]>(kFrames)),
      payloads_(payloads == Payloads::kept ? std::make_unique_for_overwrite<uint8_t[]>(kFrames * kPayloadBytes)
                                           : nullptr),
      values_(std::make_unique_for_overwrite<double[]>(kFrames * kFrameValues)) {}

void FrameBatch::add(long step, int64_t offset, const uint8_t* payload, const double* values) {
  uint8_t* p = payloads_ ? payloads_.get() + count_ * kPayloadBytes : nullptr;
  double* v = values_.get() + count_ * kFrameValues;
  if (p) std::memcpy(p, payload, kPayloadBytes);
  std::memcpy(v, values, kFrameValues * sizeof(double));
  frames_[count_] = {++number_, step, offset, p, v};
  if (++count_ == kFrames) hand_over();
}

void FrameBatch::hand_over() {
  if (count_ == 0) return;
  size_t n = count_;
  count_ = 0;  // a callback that throws leaves no frame to hand over twice
  deliver_({{frames_.get(), n}, {values_.get(), n * kFrameValues}});
}

}  // namespace sim
