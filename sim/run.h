// A run of a model: its blocks started, stepped in the host's order
// (sources read, blocks in connection order, sinks written) and
// terminated, in every case, also after a stop.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/engine.h"
#include "sim/model.h"
#include "sim/records.h"

namespace sim {

class Run;
struct PortPlace;

// Sees the run after each step; a run with none attached pays nothing.
using StepObserver = std::function<void(const Run&)>;

class Run {
 public:
  // Checks the model, builds its blocks and opens its sources and sinks.
  // Throws ModelError for a model that cannot run, RecordError for a file
  // that cannot be opened.
  Run(Module& module, Model model, bool unknown_charts_allowed = false);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The run-time's switches for the model, every block's start, and the
  // snapshot files the model loads.
  void start();
  // One step; false, with nothing stepped, when a source that ends the run
  // has run out.
  bool step();
  // The snapshot files the model saves and its coverage file.
  void finish();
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
  // Whether a source's read was cut short by a user interrupt.
  bool interrupted() const;
  // The bytes at the end of a raw source that did not fill a record.
  size_t trailing_bytes(const std::string& source) const;
  // What the run noticed without failing (bytes at the end of an input).
  std::vector<std::string> warnings() const;

  void add_observer(StepObserver observer) { observers_.push_back(std::move(observer)); }
  // Sees the run before each step, once the sources are read.
  void add_step_start_observer(StepObserver observer) { step_start_observers_.push_back(std::move(observer)); }
  void flush();

 private:
  struct OpenSource;
  struct OpenSink;
  PortPlace place(const PortRef& ref, bool output) const;
  void open_source(const Source& s);
  void open_sink(const Sink& s);
  bool read_sources();
  void write_sinks();

  Module& module_;
  Model model_;
  Engine engine_;
  std::vector<Block*> blocks_;  // in the model's order
  std::vector<std::unique_ptr<OpenSource>> sources_;
  std::vector<std::unique_ptr<OpenSink>> sinks_;
  std::vector<StepObserver> observers_;
  std::vector<StepObserver> step_start_observers_;
};

// How a whole run ended.
enum class RunFailure {
  none,
  stopped,  // a chart's stop, an error raised by the module, or a user interrupt
  data,     // a file, record or snapshot file that could not be read or written
};

struct RunError {
  RunFailure kind;
  std::string text;  // as it stands: the chart's or the module's own text, or what failed with which file
};

struct RunOutcome {
  long steps = 0;
  bool interrupted = false;
  RunFailure failure = RunFailure::none;  // the first error's
  std::vector<RunError> errors;           // the first first
  std::vector<std::string> warnings;
};

// Start, steps until the model's end, finish, and terminate in every case.
RunOutcome run_to_end(Run& run);

}  // namespace sim
