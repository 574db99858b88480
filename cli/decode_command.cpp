// `brimlow decode CAPTURE`: a capture of the link through a frame assembler
// and a frame decoder in one run; a row per frame, and on stderr what the
// capture held.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/output_file.h"
#include "cli/run_outcome.h"
#include "sim/chart_catalog.h"
#include "sim/csv_format.h"
#include "sim/decoders/frame_row_writer.h"
#include "sim/decoders/link_format.h"
#include "sim/decoders/link_frames.h"
#include "sim/input_file.h"
#include "sim/output_file.h"

namespace cli {

namespace {

// The defaults are what applies when an option is absent; "-" stands for the standard streams in
// both capture and out.
struct DecodeOptions {
  std::string capture;
  std::string out = "-";
  std::string out_format = "csv";
  bool flush = false;
};

// The capture, which the run reads in big blocks.
struct CaptureFile {
  std::FILE* file;
  explicit CaptureFile(const std::string& path) : file(sim::open_input(path)) {}
  // Standard input is not this object's to close; a file opened by the constructor is.
  ~CaptureFile() {
    if (file != stdin) std::fclose(file);
  }
};

// Writes to stderr so that the counts never mix with rows on standard output. The trailing bytes
// are what is left after whole chunks: a capture of 200 bytes at 83 per chunk makes 2 chunks and
// leaves 34.
void print_summary(const sim::CaptureSummary& s) {
  std::fprintf(stderr, "frames found: %ld\nbytes read: %llu\nbytes not part of a frame: %llu\n", s.frames,
               static_cast<unsigned long long>(s.bytes_read), static_cast<unsigned long long>(s.bytes_outside_frames));
  std::fprintf(stderr, "trailing bytes that did not fill a chunk of %d: %llu", sim::kLinkChunkBytes,
               static_cast<unsigned long long>(s.trailing_bytes));
  // One of four endings completes the line begun above. Padding inside a frame is tested before
  // plain flushing because it is the more specific case, where some of the last frame's bytes are
  // not from the capture.
  if (s.trailing_bytes == 0) std::fprintf(stderr, "\n");
  else if (s.padding_in_frames)
    std::fprintf(stderr, " (padded with zeros and decoded; the last frame holds %llu bytes of padding, not of the capture)\n",
                 static_cast<unsigned long long>(s.padding_in_frames));
  else if (s.trailing_flushed) std::fprintf(stderr, " (padded with zeros and decoded)\n");
  else std::fprintf(stderr, " (not decoded; --flush pads them with zeros)\n");
}

// Sets up the input, the output and an optional header, then lets the decoder push batches through
// the write callback. In raw form the batch's values go straight to the file; in csv form they
// pass through the row writer.
int run_decode(const DecodeOptions& o) {
  CaptureFile capture(o.capture);
  // Buffering is set before the OutputFile is made, and so before anything is written to standard
  // output.
  if (o.out == "-") sim::buffer_standard_output();
  OutputFile out(o.out);
  bool csv = o.out_format == "csv";
  sim::CsvLine line;
  if (csv) {
    line.text("frame").text(sim::kStepColumn).text("offset");
    // The header's first three columns are followed by one for each output name of chart Brimlow
    // 5, the frame decoder, so the rows must keep that order.
    for (const std::string& c : sim::column_names(sim::find_chart("Brimlow", 5)->outputs)) line.text(c);
    out.write(line.end());
  }
  sim::Module module;
  std::string name = o.capture == "-" ? "standard input" : o.capture;
  // Raw output never adds a batch to the row writer, so it is made with 0 formatting threads.
  sim::FrameRowWriter rows([&out](std::string_view text) { out.write(text); },
                           csv ? sim::formatting_threads() : 0);
  sim::CaptureBatchCallback write = [&](const sim::CaptureBatch& b) {
    if (!csv) return out.write(b.values.data(), b.values.size_bytes());
    rows.add(b);
  };
  // The last callback finishes the row writer, which has to happen while the output is still open,
  // hence before close_output.
  sim::CaptureSummary summary = sim::decode_capture_in_batches(
      module, capture.file, name, write, o.flush, sim::FrameBatch::Payloads::dropped, [&rows] { rows.finish(); });
  // The file is closed before report_outcome works out the status from the same outcome; keep this
  // order.
  close_output(out, summary.outcome);
  print_summary(summary);
  return report_outcome(summary.outcome);
}

}  // namespace

Command add_decode_command(CLI::App& app) {
  // The options are bound by reference to the parser and read only when the command runs, so the
  // returned callable keeps them alive.
  auto options = std::make_shared<DecodeOptions>();
  DecodeOptions& o = *options;
  auto* cmd = app.add_subcommand("decode", "Decode a capture of the link: its frames and their ten values");
  cmd->add_option("capture", o.capture, "The capture, the link's bytes as received (- for standard input)")->required();
  cmd->add_option("--out", o.out, "Output file (default: standard output)");
  cmd->add_option("--out-format", o.out_format, "csv (a row per frame, the default) or raw (the ten doubles)")
      ->check(CLI::IsMember({"raw", "csv"}));
  cmd->add_flag("--flush", o.flush, "Pad the bytes at the end that do not fill a chunk with zeros and decode them");
  cmd->footer(
      "The capture goes 83 bytes per step through a frame assembler (Brimlow 6) into a frame decoder (Brimlow 5).\n"
      "A csv row per frame: frame (1 for the first), step, offset (of its header in the capture), the ten values.\n"
      "On stderr: frames found, bytes read, bytes not part of a frame, trailing bytes that did not fill a chunk.");
  return {cmd, [options] { return run_decode(*options); }};
}

}  // namespace cli
