// Which steps of a frame assembler block (chart 6 of Brimlow) complete a
// payload, as the chart decides it: a step completes one exactly when its
// test "count == sizePayload" at the end of the step holds (coverage
// decision 12). The chart's output alone cannot tell (it repeats the last
// payload, and a payload sent twice looks the same), so the decision is
// read from the chart's persistent variables before and after the step:
//
// - The completing branch leaves countHeader and count at 0. A step that
//   ends with either not 0 did not complete.
// - countHeader returns to 0 only by completing, and count to 0 only by
//   completing (or with countHeader 3). So a step that ends with both at 0
//   but began with either not 0 completed.
// - A step that begins and ends with both at 0 completed exactly when a 171
//   (the first header byte) was among the bytes it scanned: the carried
//   bytes and the new chunk. From header state 0 the scan cannot end before
//   the first 171, which moves the state to 1, and only completing brings
//   it back to 0.
//
// This holds for any values of the variables, a snapshot's included, as long
// as nothing but the chart writes them during the step (a debugger that
// changes them is not accounted for). It costs a few loads per step and, in
// steps that begin in header state 0, a search for 171 in the carried bytes;
// the state a step ends in is the one the next begins from, so it is read
// once per step.
//
// The detector also follows where the bytes in the chart's buffer came from
// in the stream, so a completed frame has an offset: that of the three
// bytes before its payload, where its header stands when its header bytes
// are adjacent, as a link sends them. Bytes that a loaded snapshot carries
// count as the ones just before the input (negative offsets).
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "sim/engine.h"

namespace sim {

// The stream offsets of the bytes a chart buffer holds, positions 1 and up,
// as runs of consecutive stream bytes.
class StreamSpans {
 public:
  void clear() { count_ = 0, length_ = 0; }
  void append(int64_t first, int64_t length);
  // Keeps the first `length` bytes, or the last.
  void keep_head(int64_t length);
  void keep_tail(int64_t length);
  int64_t length() const { return length_; }
  // Whether a run from `first` on goes in without the oldest going out.
  bool takes_run_after(int64_t first) const {
    return count_ < kRuns || first_[count_ - 1] + length_of_[count_ - 1] == first;
  }
  // The offset of position p (1-based); positions outside follow on from the ends.
  int64_t offset_at(int64_t position) const;
  // Whether they are one run, or none, that ends where `next` begins: on a
  // link, where each step keeps the bytes after the payload it completed, the
  // usual case, in which every position's offset follows from the run's end.
  bool one_run_before(int64_t next) const { return count_ == 0 || (count_ == 1 && first_[0] + length_ == next); }
  // Makes them the one run of `length` bytes from `first` (none if 0).
  void set_run(int64_t first, int64_t length) {
    first_[0] = first;
    length_of_[0] = length_ = length;
    count_ = length > 0 ? 1 : 0;
  }

 private:
  // A buffer of 200 bytes built from 83-byte chunks holds at most four runs.
  // Each run's first offset and length apart, so that updating one never
  // waits on a wider read of both.
  static constexpr int kRuns = 4;
  std::array<int64_t, kRuns> first_{}, length_of_{};
  int count_ = 0;
  int64_t length_ = 0;
};

class FrameCompletion {
 public:
  // `assembler`: a block of chart 6 that steps once per chunk of a stream;
  // `first_offset`: the stream offset of the chunk its next step takes.
  explicit FrameCompletion(const Block& assembler, int64_t first_offset = 0);

  // Before the first step (after start), and before any step whose
  // variables something else than the chart's steps changed: what the step
  // begins from.
  void before_step();
  // After each step: whether it completed a payload (frameOut then holds
  // it); the state it ended in is what the next step begins from.
  bool after_step();
  // The stream offset of the last completed frame's header.
  int64_t frame_offset() const { return frame_offset_; }

 private:
  static constexpr double kHeaderDone = 3;  // countHeader once the header is complete
  struct Variables {
    double count, countHeader, countBuffer;
    // Tested on their bits, an integer compare each instead of a floating
    // one and its test for NaN: count and countHeader both 0 (of either
    // sign), and countHeader 3 (the complete header).
    bool at_rest() const { return ((std::bit_cast<uint64_t>(count) | std::bit_cast<uint64_t>(countHeader)) << 1) == 0; }
    bool header_complete() const { return std::bit_cast<uint64_t>(countHeader) == std::bit_cast<uint64_t>(kHeaderDone); }
  };
  // Where a persistent variable lies: its value and its not-empty flag.
  struct VariableAt {
    const double* value = nullptr;
    const bool* set = nullptr;
    // As the step reads it: an empty one is 0. The value is loaded either
    // way (its place is always there), so its load need not wait on the flag.
    double read() const {
      double v = *value;
      return *set ? v : 0.0;
    }
  };
  Variables variables() const;
  void find_work_vectors();
  void begin_from(const Variables& start);
  bool completed(const Variables& after) const;
  void follow_bytes(bool completed, const Variables& after);

  const Block& block_;
  const uint64_t& registration_now_;  // the block's work-vector registration
  uint64_t registration_ = 0;         // of the variables' places below (0: none yet)
  VariableAt count_, count_header_, count_buffer_;
  const unsigned char* buffer_ = nullptr;
  const bool* buffer_set_ = nullptr;
  int64_t chunk_offset_;       // of the chunk the coming (or last) step takes
  bool primed_ = false;        // the spans hold the carried bytes
  int64_t carried_ = 0;        // carried bytes the step scans before its chunk
  bool from_rest_ = false;     // the step began in header state 0 with count 0
  bool carried_mark_ = false;  // ... and a 171 among the carried bytes
  bool continuing_ = false;    // the step began with a payload under way
  bool header_was_done_ = false;  // the step began with countHeader 3
  StreamSpans spans_;
  int64_t payload_start_ = 0;  // of the payload under way
  int64_t frame_offset_ = -1;
};

}  // namespace sim
