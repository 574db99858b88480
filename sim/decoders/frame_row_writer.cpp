/*
 * Turns batches into csv text, either within add() or through a pool whose Rows blocks go round:
 * filled by copy(), formatted by make_copied(), passed to write_, then filled again. Both ways end
 * in write(). An exception on the pool's path sets failed_, after which finish() stops the pool
 * instead of writing what is left.
 */
#include "sim/decoders/frame_row_writer.h"

#include <algorithm>
#include <cstring>

#include "sim/decoders/frame_rows.h"
#include "sim/decoders/link_format.h"
#include "sim/ordered_pool.h"
#include "sim/processor_cores.h"
#include "sim/text_block.h"

namespace sim {

namespace {

constexpr unsigned kMaxFormattingThreads = 8;
constexpr size_t kBatchesPerThread = 2;  // one worked on, one waiting

}  // namespace

const char* const kFormattingThreadName = "brimlow rows";

// One usable core gives 0, which makes the writer format within add(); 12 cores give min(11, 8) =
// 8.
unsigned formatting_threads() { return std::min(usable_cores() - 1, kMaxFormattingThreads); }

// A batch's frames, copied when its rows are made elsewhere, and its rows.
struct FrameRowWriter::Rows {
  std::unique_ptr<CaptureFrame[]> frames;
  std::unique_ptr<double[]> values;
  size_t count = 0, room = 0;
  TextBlock text;

  // The batch's numbers, steps, offsets and values (which it holds one
  // frame after another), into blocks made at the first copy and kept.
  void copy(const CaptureBatch& batch) {
    count = batch.frames.size();
    // Blocks only grow, so a shorter batch leaves room above count, and count alone bounds what is
    // read.
    if (count > room) {
      frames = std::make_unique_for_overwrite<CaptureFrame[]>(count);
      values = std::make_unique_for_overwrite<double[]>(count * kFrameValues);
      room = count;
    }
    std::memcpy(values.get(), batch.values.data(), count * kFrameValues * sizeof(double));
    for (size_t i = 0; i < count; ++i) {
      const CaptureFrame& f = batch.frames[i];
      // Values must point into this copy, since the batch's own are gone after the call: frame 2's
      // start at element 20. Rows use no payload, hence the null.
      frames[i] = {f.number, f.step, f.offset, nullptr, values.get() + i * kFrameValues};
    }
  }
  void make(const CaptureBatch& batch) {
    text.clear();
    append_frame_rows(text, batch);
  }
  void make_copied() { make({{frames.get(), count}, {values.get(), count * kFrameValues}}); }
};

FrameRowWriter::FrameRowWriter(Write write, unsigned threads) : write_(std::move(write)) {
  if (threads == 0) alone_ = std::make_unique<Rows>();
  else
    pool_ = std::make_unique<OrderedPool<Rows>>(threads, kBatchesPerThread * threads,
                                                [](Rows& r) { r.make_copied(); }, kFormattingThreadName);
}

FrameRowWriter::~FrameRowWriter() {
  try {
    finish();
  } catch (...) {
  }
}

void FrameRowWriter::write(Rows& rows) { write_(rows.text.text()); }

void FrameRowWriter::add(const CaptureBatch& batch) {
  if (alone_) {
    alone_->make(batch);
    return write(*alone_);
  }
  try {
    // The block returned may first have its earlier rows written, so an error here can belong to a
    // previous batch.
    Rows& rows = pool_->next([this](Rows& r) { write(r); });
    rows.copy(batch);
    pool_->hand_over();
  } catch (...) {
    failed_ = true;
    throw;
  }
}

void FrameRowWriter::finish() {
  // Without a pool, add() has already written each batch.
  if (!pool_) return;
  if (failed_) return pool_->stop();
  try {
    pool_->finish([this](Rows& r) { write(r); });
  } catch (...) {
    failed_ = true;
    throw;
  }
}

}  // namespace sim
