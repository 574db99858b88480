#include "sim/decoders/link_frames.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "sim/decoders/frame_completion.h"
#include "sim/decoders/link_format.h"

namespace sim {

namespace {

const ModelBlock* model_block(const Model& model, const std::string& name) {
  for (const ModelBlock& b : model.blocks)
    if (b.name == name) return &b;
  return nullptr;
}

ModelBlock link_block(const std::string& name, const std::string& title, double chart) {
  ModelBlock b;
  b.name = name;
  b.path = "Capture/" + title;
  b.machine = "Brimlow";
  b.chart = chart;
  return b;
}

// The capture through an assembler into a decoder, a chunk per step: its
// source reads `in`, or when that is null the caller's `bytes` in place.
Model capture_model(std::FILE* in, std::span<const uint8_t> bytes, const std::string& name, bool flush) {
  Model model;
  model.name = "Capture";
  model.blocks = {link_block("assembler", "Frame assembler", 6), link_block("decoder", "Frame decoder", 5)};
  model.connections = {{{"assembler", "frameOut"}, {"decoder", "frameIn"}}};
  Source capture;
  capture.name = name;
  capture.to = {{"assembler", "dataIn"}};
  capture.stream = in;
  capture.bytes = bytes;
  capture.at_end = flush ? SourceEnd::pad : SourceEnd::stop;
  model.sources.push_back(capture);
  return model;
}

// The figures of a finished capture run.
void count_bytes(CaptureSummary& s, const Run& run, const std::string& source, bool flush, int64_t last_frame_end) {
  s.trailing_bytes = run.trailing_bytes(source);
  s.trailing_flushed = flush && s.trailing_bytes > 0 && s.outcome.failure == RunFailure::none;
  uint64_t chunks = static_cast<uint64_t>(run.steps()) - (s.trailing_flushed ? 1 : 0);
  s.bytes_read = chunks * kLinkChunkBytes + s.trailing_bytes;
  uint64_t stepped = s.bytes_read - (s.trailing_flushed ? 0 : s.trailing_bytes);
  if (last_frame_end > static_cast<int64_t>(s.bytes_read))
    s.padding_in_frames = static_cast<uint64_t>(last_frame_end) - s.bytes_read;
  s.bytes_in_frames = std::min(stepped, static_cast<uint64_t>(s.frames) * kFrameBytes - s.padding_in_frames);
  s.bytes_outside_frames = stepped - s.bytes_in_frames;
}

}  // namespace

void watch_frames(Run& run, const std::string& assembler, std::function<void(const CompletedFrame&)> on_frame) {
  const ModelBlock* b = model_block(run.model(), assembler);
  if (!b || b->machine != "Brimlow" || b->chart != 6)
    throw std::invalid_argument("the model has no frame assembler block (Brimlow 6) named '" + assembler + "'");
  const Block& block = run.block(assembler);
  auto detector = std::make_shared<FrameCompletion>(block);
  run.add_start_observer([detector](const Run&) { detector->before_step(); });
  run.add_observer([detector, &block, on_frame = std::move(on_frame)](const Run& r) {
    if (detector->after_step())
      on_frame({r.steps(), detector->frame_offset(), static_cast<const uint8_t*>(block.output(1))});
  });
}

namespace {

// Each frame to a callback as its step completes it.
struct EachFrame {
  const CaptureCallback& on_frame;
  long number = 0;
  void add(long step, int64_t offset, const uint8_t* payload, const double* values) {
    on_frame({++number, step, offset, payload, values});
  }
  void hand_over() {}
  long frames() const { return number; }
};

// Work at the run's end: a reader that went away or a write that failed
// ends the run as it would within a step.
template <class Work>
void at_the_end(RunOutcome& outcome, Work&& work) {
  try {
    work();
  } catch (const OutputClosed&) {
    outcome.reader_gone = true;
  } catch (const std::runtime_error& e) {
    if (outcome.failure == RunFailure::none) outcome.failure = RunFailure::data;
    outcome.errors.push_back({RunFailure::data, e.what(), {}});
  }
}

// The capture run, each completed frame given to `frames` (EachFrame or a
// FrameBatch) with the decoder's values of it.
template <class Frames>
CaptureSummary decode_into(Module& module, std::FILE* in, std::span<const uint8_t> bytes, const std::string& name,
                           bool flush, Frames& frames, const std::function<void()>& on_end = {}) {
  Run run(module, capture_model(in, bytes, name, flush));
  const Block& assembler = run.block("assembler");
  FrameCompletion detector(assembler);
  // The ports' buffers stay where the blocks were made with them.
  const auto* payload = static_cast<const uint8_t*>(assembler.output(1));
  const auto* values = static_cast<const double*>(run.block("decoder").output(1));
  run.add_start_observer([&detector](const Run&) { detector.before_step(); });
  run.add_observer([&](const Run& r) {
    if (detector.after_step()) frames.add(r.steps(), detector.frame_offset(), payload, values);
  });
  CaptureSummary summary;
  summary.outcome = run_to_end(run);
  at_the_end(summary.outcome, [&frames] { frames.hand_over(); });
  if (on_end) at_the_end(summary.outcome, on_end);
  summary.frames = frames.frames();
  // The detector keeps the last completed frame's offset.
  int64_t last_frame_end = summary.frames > 0 ? detector.frame_offset() + kFrameBytes : 0;
  summary.outcome.warnings.clear();  // the trailing bytes are in the summary
  count_bytes(summary, run, name, flush, last_frame_end);
  return summary;
}

}  // namespace

CaptureSummary decode_capture_in_batches(Module& module, std::FILE* in, const std::string& name,
                                         const CaptureBatchCallback& on_frames, bool flush,
                                         FrameBatch::Payloads payloads, const std::function<void()>& on_end) {
  FrameBatch batch(on_frames, payloads);
  return decode_into(module, in, {}, name, flush, batch, on_end);
}

CaptureSummary decode_capture(Module& module, std::FILE* in, const std::string& name, const CaptureCallback& on_frame,
                              bool flush) {
  EachFrame each{on_frame};
  return decode_into(module, in, {}, name, flush, each);
}

// The bytes are read where they lie, as one block: through a stream over
// them every byte would be copied once more.
CaptureSummary decode_capture(Module& module, std::span<const uint8_t> capture, const CaptureCallback& on_frame,
                              bool flush) {
  EachFrame each{on_frame};
  return decode_into(module, nullptr, capture, "the capture", flush, each);
}

}  // namespace sim
