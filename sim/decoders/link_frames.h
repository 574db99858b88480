// Link frames out of a run: the steps in which a frame assembler block
// completed a payload (sim/decoders/frame_completion.h), and a whole capture
// of the link decoded into its frames' values by an assembler and a decoder
// in one run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

#include "sim/decoders/capture_batch.h"
#include "sim/module.h"
#include "sim/run.h"

namespace sim {

// A payload an assembler completed.
struct CompletedFrame {
  long step;                 // the step that completed it, 1 for the first
  int64_t offset;            // the stream offset of its header
  const uint8_t* payload;    // its 80 bytes, valid during the call
};

// Calls `on_frame` after each step in which the run's block `assembler` (of
// chart 6, fed one chunk of a stream per step from offset 0) completed a
// payload. Attach before the run starts.
void watch_frames(Run& run, const std::string& assembler, std::function<void(const CompletedFrame&)> on_frame);

struct CaptureSummary {
  long frames = 0;
  uint64_t bytes_read = 0;
  uint64_t bytes_in_frames = 0;        // 83 per frame (header and payload), within the capture
  uint64_t bytes_outside_frames = 0;   // read, stepped and in no frame
  uint64_t trailing_bytes = 0;         // at the end, too few for a step
  bool trailing_flushed = false;       // they were padded with zeros and stepped
  uint64_t padding_in_frames = 0;      // zeros of that padding that ended up in the last frame
  RunOutcome outcome;                  // how the run ended (a stop, a read error, an interrupt)
};
// bytes_read = bytes_in_frames + bytes_outside_frames + (trailing_flushed ? 0 : trailing_bytes)

using CaptureCallback = std::function<void(const CaptureFrame&)>;

// Runs a block of the frame assembler (Brimlow 6) feeding one of the frame
// decoder (Brimlow 5) over a capture of the link, 83 bytes per step, and
// calls `on_frame` for each frame in stream order. With `flush`, bytes at
// the end that do not fill a step are padded with zeros and stepped, so a
// frame that ends in them is not lost. `in` is read from where it stands
// until its end; the caller closes it. Errors end the run and are in the
// summary's outcome, with what was found until then.
CaptureSummary decode_capture(Module& module, std::FILE* in, const std::string& name, const CaptureCallback& on_frame,
                              bool flush = false);
// The same, with the frames handed over in batches (sim/decoders/capture_batch.h)
// as they fill, the last when the run has ended; then `on_end`, if given,
// whose errors are the run's as the last batch's are.
CaptureSummary decode_capture_in_batches(Module& module, std::FILE* in, const std::string& name,
                                         const CaptureBatchCallback& on_frames, bool flush = false,
                                         FrameBatch::Payloads payloads = FrameBatch::Payloads::kept,
                                         const std::function<void()>& on_end = {});
CaptureSummary decode_capture(Module& module, std::span<const uint8_t> capture, const CaptureCallback& on_frame,
                              bool flush = false);

}  // namespace sim
