// A decoded capture's csv rows (sim/decoders/frame_rows.h), batch after
// batch, written in stream order through one function.
//
// Given formatting threads, each batch is copied (the run's batch is valid
// only during the call) and its rows are made on one of them while the run
// steps on; the stepping thread writes each block of rows as it is ready, in
// batch order, within later calls and at finish(). Twice as many batches as
// threads are out at a time and their blocks are used again, so memory stays
// small and a warm writer allocates nothing. With no threads, a batch's rows
// are made and written within its call.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "sim/decoders/capture_batch.h"

namespace sim {

template <class Job>
class OrderedPool;

// Formatting threads a process may use: a core each, as many as the cores
// it may run on less the one that steps, at most 8.
unsigned formatting_threads();
// The name the formatting threads carry.
extern const char* const kFormattingThreadName;

class FrameRowWriter {
 public:
  using Write = std::function<void(std::string_view)>;

  // With no `threads`, the rows are made on the caller's thread.
  FrameRowWriter(Write write, unsigned threads);
  // finish(), its errors dropped: for an end that has no one to tell.
  ~FrameRowWriter();
  FrameRowWriter(const FrameRowWriter&) = delete;
  FrameRowWriter& operator=(const FrameRowWriter&) = delete;

  // The batch's rows, written after those of the batches before it; a
  // write that fails throws its error here or at finish().
  void add(const CaptureBatch& batch);
  // The rows of every batch added, written in order; then the threads end.
  // After a write or a batch that failed, the rest are dropped.
  void finish();

 private:
  struct Rows;
  void write(Rows& rows);

  Write write_;
  std::unique_ptr<Rows> alone_;              // the block of the rows made within a call
  std::unique_ptr<OrderedPool<Rows>> pool_;  // null with no threads
  bool failed_ = false;
};

}  // namespace sim
