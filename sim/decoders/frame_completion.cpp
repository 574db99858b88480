#include "sim/decoders/frame_completion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/decoders/link_format.h"

namespace sim {

namespace {

// Chart 6's persistent variables in the block's work vectors; each value's
// not-empty flag is the next work vector.
enum : int { kCount = 8, kCountHeader = 10, kCountBuffer = 12, kBuffer = 14 };
constexpr int kBufferLength = 200;
constexpr double kHeaderDone = 3;  // countHeader once the header is complete

}  // namespace

void StreamSpans::append(int64_t first, int64_t length) {
  if (count_ > 0 && spans_[count_ - 1].first + spans_[count_ - 1].length == first) {
    spans_[count_ - 1].length += length;
    return;
  }
  if (count_ == static_cast<int>(spans_.size())) {  // more runs than the buffer can hold: keep the newest
    for (int i = 1; i < count_; ++i) spans_[i - 1] = spans_[i];
    --count_;
  }
  spans_[count_++] = {first, length};
}

void StreamSpans::keep_tail(int64_t length) {
  int64_t drop = this->length() - length;
  int first = 0;
  while (drop > 0 && first < count_) {
    int64_t cut = std::min(drop, spans_[first].length);
    spans_[first].first += cut;
    spans_[first].length -= cut;
    drop -= cut;
    if (spans_[first].length == 0) ++first;
  }
  for (int i = first; i < count_; ++i) spans_[i - first] = spans_[i];
  count_ -= first;
}

int64_t StreamSpans::length() const {
  int64_t n = 0;
  for (int i = 0; i < count_; ++i) n += spans_[i].length;
  return n;
}

int64_t StreamSpans::offset_at(int64_t position) const {
  if (count_ == 0) return position - 1;
  if (position < 1) return spans_[0].first + position - 1;
  int64_t at = position - 1;
  for (int i = 0; i < count_; ++i) {
    if (at < spans_[i].length) return spans_[i].first + at;
    at -= spans_[i].length;
  }
  return spans_[count_ - 1].first + spans_[count_ - 1].length + at;
}

FrameCompletion::FrameCompletion(const Block& assembler, int64_t first_offset)
    : block_(assembler), chunk_offset_(first_offset) {}

// Each variable as the step will read it: an empty one is 0.
FrameCompletion::Variables FrameCompletion::variables() const {
  auto value = [&](int index) {
    bool set = *static_cast<const bool*>(ssGetDWork(block_.record(), index + 1));
    return set ? *static_cast<const double*>(ssGetDWork(block_.record(), index)) : 0.0;
  };
  return {value(kCount), value(kCountHeader), value(kCountBuffer)};
}

void FrameCompletion::before_step() {
  before_ = variables();
  // The append puts the chunk behind the whole carried bytes; a count outside
  // 0 .. 117 stops the step.
  double carried = before_.countBuffer;
  carried_ = carried >= 0 && carried < kBufferLength - kLinkChunkBytes + 1 ? static_cast<int64_t>(carried) : 0;
  from_rest_ = before_.countHeader == 0 && before_.count == 0;
  continuing_ = before_.countHeader == kHeaderDone && before_.count < kPayloadBytes;
  bool buffer_set = *static_cast<const bool*>(ssGetDWork(block_.record(), kBuffer + 1));
  const void* buffer = ssGetDWork(block_.record(), kBuffer);
  carried_mark_ = from_rest_ && buffer_set && std::memchr(buffer, kHeaderMark, static_cast<size_t>(carried_));
  if (!primed_) {
    primed_ = true;
    if (carried_ > 0) spans_.append(chunk_offset_ - carried_, carried_);
    if (continuing_) payload_start_ = chunk_offset_ - static_cast<int64_t>(before_.count);
  }
}

bool FrameCompletion::completed(const Variables& after) const {
  if (after.countHeader != 0 || after.count != 0) return false;
  if (!from_rest_) return true;
  return carried_mark_ || std::memchr(block_.input(0), kHeaderMark, kLinkChunkBytes);
}

// Where the bytes the chart keeps came from: a completing step keeps the
// last countBuffer bytes it scanned; a step that completes a header with at
// most 80 bytes behind it keeps none and has begun a payload; any other
// step keeps its carried bytes as they were.
void FrameCompletion::follow_bytes(bool done, const Variables& after) {
  StreamSpans scanned = spans_;
  scanned.append(chunk_offset_, kLinkChunkBytes);
  int64_t length = scanned.length();
  int64_t kept = std::isfinite(after.countBuffer) ? static_cast<int64_t>(after.countBuffer) : 0;
  kept = std::max<int64_t>(0, std::min(kept, length));
  if (done) {
    int64_t payload_end = length - kept;  // the position of the payload's last byte
    int64_t start = continuing_ ? payload_start_ : scanned.offset_at(payload_end - kPayloadBytes + 1);
    frame_offset_ = start - kHeaderBytes;
    spans_ = scanned;
    spans_.keep_tail(kept);
  } else if (after.countHeader == kHeaderDone && before_.countHeader != kHeaderDone) {
    double begun = std::max(0.0, std::min(after.count, static_cast<double>(kPayloadBytes)));
    payload_start_ = scanned.offset_at(length - static_cast<int64_t>(begun) + 1);
    spans_.clear();
  }
}

bool FrameCompletion::after_step() {
  Variables after = variables();
  bool done = completed(after);
  follow_bytes(done, after);
  chunk_offset_ += kLinkChunkBytes;
  return done;
}

}  // namespace sim
