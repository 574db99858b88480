// A run of a model: its blocks started, stepped in the host's order
// (sources read, blocks in connection order, sinks written) and
// terminated, in every case, also after a stop.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/engine.h"
#include "sim/model.h"
#include "sim/output_file.h"
#include "sim/records.h"
#include "sim/resume.h"

namespace sim {

class Run;
struct PortPlace;

// Sees the run after each step; a run with none attached pays nothing.
using StepObserver = std::function<void(const Run&)>;

// What the run's sources have read and its sinks written so far.
struct RunCounts {
  uint64_t records_in = 0, bytes_in = 0;
  uint64_t records_out = 0, bytes_out = 0;
  std::optional<uint64_t> input_size;  // every source's whole size, when each is a file of known size
};

class Run {
 public:
  // Checks the model, builds its blocks, opens its sources, creates its
  // output files (beside their targets, which stay as they are until the
  // end) and checks that no file is both read and written. Throws
  // ModelError for a model that cannot run, InputError, OutputError or
  // RunCheckError for its files.
  Run(Module& module, Model model, bool unknown_charts_allowed = false);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The run-time's switches for the model, every block's start, and the
  // snapshot files the model loads, each read and checked whole (the input
  // it kept is read first).
  void start();
  // One step; false, with nothing stepped, when a source that ends the run
  // has run out.
  bool step();
  // After a step that failed: each block whose state is to be saved as it
  // was before that step, and the step's input as not used.
  void undo_step();
  // Where the step that failed was: "at step N of block PATH (input bytes
  // A to B)".
  std::string step_place(const std::string& block_path) const;
  // The end of a run that reached its steps: the snapshot files the model
  // saves, with the input no step used (after a user interrupt, also what
  // waits in a pipe), and the coverage file; then every output file takes
  // its target's place. Gives a note per saved state on where a run that
  // loads it carries on, when the run ended before its input did or the
  // state keeps input.
  std::vector<std::string> finish(bool interrupted, bool ended_early);
  // Terminate of every started block; throws the first error.
  void terminate();

  long steps() const { return engine_.steps(); }
  double time() const { return engine_.time(); }
  const Model& model() const { return model_; }
  Engine& engine() { return engine_; }
  Block& block(const std::string& name) const;
  // The records a sink without a file kept, raw, one after another.
  const std::vector<unsigned char>& sink_data(const std::string& name) const;
  const RecordLayout& sink_layout(const std::string& name) const;
  // The bytes at the end of a raw source that did not fill a record.
  size_t trailing_bytes(const std::string& source) const;
  // What the run noticed without failing (bytes at the end of an input
  // that no snapshot file keeps).
  std::vector<std::string> warnings() const;

  void add_observer(StepObserver observer) { observers_.push_back(std::move(observer)); }
  RunCounts counts() const;
  // Sees the run once, when start() has started its blocks and loaded their states.
  void add_start_observer(StepObserver observer) { start_observers_.push_back(std::move(observer)); }
  void flush();

 private:
  struct OpenSource;
  struct OpenSink;
  PortPlace place(const PortRef& ref, bool output) const;
  void open_source(const Source& s);
  void open_sink(const Sink& s);
  void open_outputs();
  void check_files() const;
  using SourceList = std::vector<std::unique_ptr<OpenSource>>;
  void read_in_place(OpenSource& open, const Source& s);
  static bool aligned_record(const OpenSource& s, const unsigned char* record);
  void point_ports(OpenSource& s, const unsigned char* record);
  bool next_in_place(OpenSource& s);
  [[gnu::noinline, gnu::cold]] bool end_in_place(OpenSource& s);
  void give_record(OpenSource& s);
  bool read_sources();
  [[gnu::noinline]] bool read_sources_from(SourceList::iterator first, const unsigned char* taken);
  bool record_after_end(OpenSource& s);
  void write_sinks();
  [[gnu::noinline]] void write_sink(OpenSink& s);
  OpenSource* source_kept_by(size_t block) const;
  std::string save_state(size_t block, bool interrupted, bool ended_early);
  std::string saved_state_note(size_t block, const OpenSource* source, size_t kept, uint64_t read) const;

  Model model_;
  Engine engine_;
  std::vector<Block*> blocks_;  // in the model's order
  SourceList sources_;
  std::vector<std::unique_ptr<OpenSink>> sinks_;
  std::vector<std::unique_ptr<OutputFile>> state_files_;  // by block; null for a block that saves none
  std::unique_ptr<OutputFile> coverage_file_;
  std::vector<BlockBytes> before_step_;  // of the blocks that save their state
  std::vector<RecordReader*> keeping_;   // of the sources that keep the input no step used
  std::vector<StepObserver> observers_;
  std::vector<StepObserver> start_observers_;
};

// How a whole run ended.
enum class RunFailure {
  none,
  stopped,      // a chart's stop or an error raised by the module
  usage,        // a block of a chart the module does not hold
  data,         // a file, record or snapshot file that could not be read or written
  interrupted,  // the user's interrupt (Ctrl-C)
};

struct RunError {
  RunFailure kind;
  std::string text;   // as it stands: the chart's or the module's own text, or what failed with which file
  std::string where;  // for a stop, where it happened; may be empty
  std::string block = {};  // for a stop, the block's path
  long step = -1;          // for a stop in a step, its number (1 for the first)
};

struct RunOutcome {
  long steps = 0;
  bool interrupted = false;
  bool reader_gone = false;               // the reader of standard output (or a pipe) closed it
  RunFailure failure = RunFailure::none;  // the first error's
  std::vector<RunError> errors;           // the first first
  std::vector<std::string> warnings;
};

// Start, steps until the model's end, finish (the coverage file also after a stop), and
// terminate in every case.
// A run that fails before its first step, or with a data error, changes no
// output file.
RunOutcome run_to_end(Run& run);

}  // namespace sim
