#include "sim/decoders/frame_completion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "charts/link/c6_definition.h"
#include "sim/decoders/link_format.h"

namespace sim {

namespace {

// Chart 6's persistent variables in the block's work vectors, as its
// definition names them; each value's not-empty flag is the next work vector.
using chart::c6::kBuffer;
using chart::c6::kBufferLength;
using chart::c6::kCount;
using chart::c6::kCountBuffer;
using chart::c6::kCountHeader;

}  // namespace

inline void StreamSpans::append(int64_t first, int64_t length) {
  length_ += length;
  if (count_ > 0 && first_[count_ - 1] + length_of_[count_ - 1] == first) {
    length_of_[count_ - 1] += length;
    return;
  }
  if (count_ == kRuns) {  // more runs than the buffer can hold: keep the newest
    length_ -= length_of_[0];
    for (int i = 1; i < count_; ++i) first_[i - 1] = first_[i], length_of_[i - 1] = length_of_[i];
    --count_;
  }
  first_[count_] = first;
  length_of_[count_++] = length;
}

inline void StreamSpans::keep_head(int64_t length) {
  while (length_ > length && count_ > 0) {
    int64_t cut = std::min(length_ - length, length_of_[count_ - 1]);
    length_of_[count_ - 1] -= cut;
    length_ -= cut;
    if (length_of_[count_ - 1] == 0) --count_;
  }
}

inline void StreamSpans::keep_tail(int64_t length) {
  if (count_ > 0 && length <= length_of_[count_ - 1]) {  // the last run holds them all
    first_[0] = first_[count_ - 1] + length_of_[count_ - 1] - length;
    length_of_[0] = length_ = length;
    count_ = length > 0 ? 1 : 0;
    return;
  }
  int first = 0;
  while (length_ > length && first < count_) {
    int64_t cut = std::min(length_ - length, length_of_[first]);
    first_[first] += cut;
    length_of_[first] -= cut;
    length_ -= cut;
    if (length_of_[first] == 0) ++first;
  }
  if (first == 0) return;
  for (int i = first; i < count_; ++i) first_[i - first] = first_[i], length_of_[i - first] = length_of_[i];
  count_ -= first;
}

inline int64_t StreamSpans::offset_at(int64_t position) const {
  if (count_ == 0) return position - 1;
  if (position < 1) return first_[0] + position - 1;
  int64_t at = position - 1;
  for (int i = 0; i < count_; ++i) {
    if (at < length_of_[i]) return first_[i] + at;
    at -= length_of_[i];
  }
  return first_[count_ - 1] + length_of_[count_ - 1] + at;
}

FrameCompletion::FrameCompletion(const Block& assembler, int64_t first_offset)
    : block_(assembler), registration_now_(assembler.record()->tables.dwork.registration), chunk_offset_(first_offset) {}

// The variables' places in the block's work vectors, looked up again only
// when those were registered or allocated anew.
inline void FrameCompletion::find_work_vectors() {
  if (registration_now_ == registration_) return;  // registrations are numbered from 1
  ssDWorkTable table = ssGetDWorkTable(block_.record());
  if (table.count <= kBuffer + 1) throw std::logic_error(block_.path() + " holds no frame assembler's variables");
  auto at = [&table](int index) {
    return VariableAt{static_cast<const double*>(table.data[index]), static_cast<const bool*>(table.data[index + 1])};
  };
  count_ = at(kCount), count_header_ = at(kCountHeader), count_buffer_ = at(kCountBuffer);
  buffer_ = static_cast<const unsigned char*>(table.data[kBuffer]);
  buffer_set_ = static_cast<const bool*>(table.data[kBuffer + 1]);
  registration_ = table.registration;
}

inline FrameCompletion::Variables FrameCompletion::variables() const {
  return {count_.read(), count_header_.read(), count_buffer_.read()};
}

void FrameCompletion::before_step() {
  find_work_vectors();
  Variables start = variables();
  begin_from(start);
  if (!primed_) {
    primed_ = true;
    if (carried_ > 0) spans_.append(chunk_offset_ - carried_, carried_);
    if (continuing_) payload_start_ = chunk_offset_ - static_cast<int64_t>(start.count);
  }
}

// What a step that begins from these variables and the carried bytes is
// to be judged by.
inline void FrameCompletion::begin_from(const Variables& start) {
  // The append puts the chunk behind the whole carried bytes; a count outside
  // 0 .. 117 stops the step.
  double carried = start.countBuffer;
  carried_ = carried >= 0 && carried < kBufferLength - kLinkChunkBytes + 1 ? static_cast<int64_t>(carried) : 0;
  from_rest_ = start.at_rest();
  header_was_done_ = start.header_complete();
  continuing_ = header_was_done_ && start.count < kPayloadBytes;
  carried_mark_ = from_rest_ && *buffer_set_ && carried_ > 0 &&
                  (buffer_[0] == kHeaderMark || std::memchr(buffer_, kHeaderMark, static_cast<size_t>(carried_)));
}

inline bool FrameCompletion::completed(const Variables& after) const {
  if (!after.at_rest()) return false;
  if (!from_rest_) return true;
  return carried_mark_ || std::memchr(block_.input(0), kHeaderMark, kLinkChunkBytes);
}

// Where the bytes the chart keeps came from: a completing step keeps the
// last countBuffer bytes it scanned; a step that completes a header with at
// most 80 bytes behind it keeps none and has begun a payload; any other
// step keeps its carried bytes as they were.
[[gnu::always_inline]] inline void FrameCompletion::follow_bytes(bool done, const Variables& after) {
  bool header_done = !done && after.header_complete() && !header_was_done_;
  if (spans_.one_run_before(chunk_offset_)) {
    // The scanned bytes are one run up to the chunk's end: the offset of
    // position p is first + p - 1, and what is kept is a run again.
    int64_t end = chunk_offset_ + kLinkChunkBytes;
    int64_t scanned = spans_.length() + kLinkChunkBytes;
    int64_t first = end - scanned;
    if (done) {
      int64_t kept = std::isfinite(after.countBuffer) ? static_cast<int64_t>(after.countBuffer) : 0;
      kept = std::max<int64_t>(0, std::min(kept, scanned));
      int64_t start = continuing_ ? payload_start_ : first + (scanned - kept) - kPayloadBytes;
      frame_offset_ = start - kHeaderBytes;
      spans_.set_run(end - kept, kept);
    } else if (header_done) {
      double begun = std::max(0.0, std::min(after.count, static_cast<double>(kPayloadBytes)));
      payload_start_ = first + scanned - static_cast<int64_t>(begun);
      spans_.clear();
    } else {
      spans_.set_run(first, std::min(carried_, scanned));  // the carried bytes, as they were
    }
    return;
  }
  if (!done && !header_done && spans_.length() == carried_ && spans_.takes_run_after(chunk_offset_))
    return;  // the chunk goes in and out again: the carried bytes stay as they were
  spans_.append(chunk_offset_, kLinkChunkBytes);  // the bytes the step scanned
  int64_t scanned = spans_.length();
  if (done) {
    int64_t kept = std::isfinite(after.countBuffer) ? static_cast<int64_t>(after.countBuffer) : 0;
    kept = std::max<int64_t>(0, std::min(kept, scanned));
    int64_t payload_end = scanned - kept;  // the position of the payload's last byte
    int64_t start = continuing_ ? payload_start_ : spans_.offset_at(payload_end - kPayloadBytes + 1);
    frame_offset_ = start - kHeaderBytes;
    spans_.keep_tail(kept);
  } else if (header_done) {
    double begun = std::max(0.0, std::min(after.count, static_cast<double>(kPayloadBytes)));
    payload_start_ = spans_.offset_at(scanned - static_cast<int64_t>(begun) + 1);
    spans_.clear();
  } else {
    spans_.keep_head(carried_);
  }
}

bool FrameCompletion::after_step() {
  find_work_vectors();
  Variables after = variables();
  bool done = completed(after);
  follow_bytes(done, after);
  chunk_offset_ += kLinkChunkBytes;
  begin_from(after);
  return done;
}

}  // namespace sim
