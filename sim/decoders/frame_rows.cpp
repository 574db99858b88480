#include "sim/decoders/frame_rows.h"

#include "sim/csv_format.h"
#include "sim/decoders/link_format.h"

namespace sim {

namespace {

// A row's fields: the frame's number, step and offset, then its values.
constexpr size_t kRowFields = 3 + size_t{kFrameValues};
// Room for the longest row: every field at its longest, a comma or the
// line's end after each.
constexpr size_t kRowMax = kRowFields * (kValueTextMax + 1);

}  // namespace

void append_frame_rows(TextBlock& text, const CaptureBatch& batch) {
  char* at = text.room(batch.frames.size() * kRowMax);
  for (const CaptureFrame& f : batch.frames) {
    at = write_integer(at, f.number);
    *at++ = ',';
    at = write_integer(at, f.step);
    *at++ = ',';
    at = write_integer(at, f.offset);
    for (int v = 0; v < kFrameValues; ++v) {
      *at++ = ',';
      at = write_double(at, f.values[v]);
    }
    *at++ = '\n';
  }
  text.end_at(at);
}

}  // namespace sim
