#include "sim/run.h"

#include <cerrno>
#include <cstring>

#include "host/runtime/runtime_state.h"
#include "sim/coverage.h"
#include "sim/model_check.h"
#include "sim/snapshot_file.h"

namespace sim {

namespace {

// Big blocks, so that a long capture costs few reads; output a pipe's
// capacity at a time, so that a program reading it runs alongside.
constexpr size_t kInputBuffer = 1 << 20, kOutputBuffer = 1 << 16;

// A file's buffer lives with the run that opens it; standard input and
// output outlive every run (they are flushed at the process's exit, after
// every destructor), so theirs are static arrays that are never freed.
std::FILE* open_stream(const std::string& file, bool input, std::vector<char>& buffer) {
  if (file == "-") {
    static char standard_input[kInputBuffer], standard_output[kOutputBuffer];
    static bool buffered[2] = {false, false};
    std::FILE* f = input ? stdin : stdout;
    if (!buffered[input]) {
      if (input) std::setvbuf(f, standard_input, _IOFBF, sizeof standard_input);
      else std::setvbuf(f, standard_output, _IOFBF, sizeof standard_output);
    }
    buffered[input] = true;
    return f;
  }
  std::FILE* f = std::fopen(file.c_str(), input ? "rb" : "wb");
  if (!f) throw RecordError("cannot open " + file + ": " + std::strerror(errno));
  buffer.resize(input ? kInputBuffer : kOutputBuffer);
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  return f;
}

void close_stream(std::FILE* f) {
  if (f && f != stdin && f != stdout) std::fclose(f);
}

std::string stream_name(const std::string& file, bool input) {
  return file == "-" ? (input ? "standard input" : "standard output") : file;
}

host::BlockSettings settings_of(const ModelBlock& b) {
  host::BlockSettings s;
  s.code_generation = b.host.code_generation;
  s.external_mode = b.host.external_mode;
  return s;
}

}  // namespace

struct Run::OpenSource {
  explicit OpenSource(const Source& d) : def(d) {}
  const Source& def;
  std::FILE* file = nullptr;
  std::vector<char> buffer;
  std::unique_ptr<RecordReader> reader;
  std::vector<unsigned char> record;
  std::vector<std::pair<void*, size_t>> targets;  // input port buffers, in record order
  bool ended = false;
  ~OpenSource() { close_stream(file); }
};

struct Run::OpenSink {
  explicit OpenSink(const Sink& d) : def(d) {}
  const Sink& def;
  std::FILE* file = nullptr;
  std::vector<char> buffer;
  std::vector<unsigned char> data;  // a sink without a file
  std::unique_ptr<RecordWriter> writer;
  std::vector<const void*> ports;
  ~OpenSink() { close_stream(file); }
};

// Where a model names a port: its block and the port's index and layout.
struct PortPlace {
  Block* block;
  int index;  // the block record's port number
  PortInfo info;
};

PortPlace Run::place(const PortRef& ref, bool output) const {
  for (size_t i = 0; i < model_.blocks.size(); ++i) {
    if (model_.blocks[i].name != ref.block) continue;
    const ChartInfo* chart = find_chart(model_.blocks[i].machine, model_.blocks[i].chart);
    const auto& ports = output ? chart->outputs : chart->inputs;
    for (size_t p = 0; p < ports.size(); ++p)
      if (ports[p].name == ref.port) return {blocks_[i], static_cast<int>(p) + (output ? 1 : 0), ports[p]};
  }
  throw ModelError(entry_name(model_, "") + "no port '" + ref.text() + "'");  // the model's check rules this out
}

Run::Run(Module& module, Model model, bool unknown_charts_allowed)
    : module_(module), model_(std::move(model)), engine_(module) {
  check_model(model_, unknown_charts_allowed);
  engine_.set_step_size(model_.sample_time);
  blocks_.resize(model_.blocks.size());
  for (size_t i : step_order(model_)) {
    const ModelBlock& b = model_.blocks[i];
    BlockDesc desc = block_of(b.machine, b.chart, b.path, settings_of(b));
    desc.sample_time = b.sample_time;
    blocks_[i] = &engine_.add_block(desc);
  }
  for (const Connection& c : model_.connections) {
    PortPlace from = place(c.from, true), to = place(c.to, false);
    engine_.connect(*from.block, from.index, *to.block, to.index);
  }
  for (const Source& s : model_.sources) open_source(s);
  for (const Sink& s : model_.sinks) open_sink(s);
}

void Run::open_source(const Source& s) {
  auto open = std::make_unique<OpenSource>(s);
  RecordLayout layout;
  for (const PortRef& to : s.to) {
    PortPlace p = place(to, false);
    layout.ports.push_back(p.info);
    open->targets.push_back({p.block->input(p.index), p.info.bytes()});
  }
  open->record.assign(layout.bytes(), 0);
  if (s.stream) {
    open->reader = std::make_unique<RecordReader>(s.stream, s.name, s.format, layout);
  } else if (s.file.empty()) {
    open->reader = std::make_unique<RecordReader>(s.data, s.name, s.format, layout);
  } else {
    open->file = open_stream(s.file, true, open->buffer);
    open->reader = std::make_unique<RecordReader>(open->file, stream_name(s.file, true), s.format, layout);
  }
  sources_.push_back(std::move(open));
}

void Run::open_sink(const Sink& s) {
  auto open = std::make_unique<OpenSink>(s);
  RecordLayout layout;
  for (const PortRef& from : s.from) {
    PortPlace p = place(from, true);
    layout.ports.push_back(p.info);
    open->ports.push_back(p.block->output(p.index));
  }
  if (s.file.empty()) {
    open->writer = std::make_unique<RecordWriter>(open->data, layout);
  } else {
    open->file = open_stream(s.file, false, open->buffer);
    open->writer = std::make_unique<RecordWriter>(open->file, stream_name(s.file, false), s.format, layout);
  }
  sinks_.push_back(std::move(open));
}

Run::~Run() {
  try {
    flush();
    engine_.terminate();
  } catch (const std::exception&) {
    // An error at terminate has no one left to tell in a destructor.
  }
}

Block& Run::block(const std::string& name) const {
  for (size_t i = 0; i < model_.blocks.size(); ++i)
    if (model_.blocks[i].name == name) return *blocks_[i];
  throw std::out_of_range("the model has no block '" + name + "'");
}

const std::vector<unsigned char>& Run::sink_data(const std::string& name) const {
  for (const auto& s : sinks_)
    if (s->def.name == name) return s->data;
  throw std::out_of_range("the model has no sink '" + name + "'");
}

const RecordLayout& Run::sink_layout(const std::string& name) const {
  for (const auto& s : sinks_)
    if (s->def.name == name) return s->writer->layout();
  throw std::out_of_range("the model has no sink '" + name + "'");
}

void Run::start() {
  host::runtime().checks_on = model_.checks;
  set_coverage_recording(!model_.coverage.empty());
  engine_.start();
  for (size_t i = 0; i < model_.blocks.size(); ++i) {
    if (!model_.blocks[i].load_state.empty()) load_snapshot_file(engine_, *blocks_[i], model_.blocks[i].load_state);
  }
}

bool Run::read_sources() {
  bool more = true;
  for (auto& s : sources_) {
    bool ends_now = !s->ended && !s->reader->next(s->record.data());
    if (ends_now) {
      s->ended = true;
      size_t kept = s->def.at_end == SourceEnd::pad ? s->reader->trailing_bytes() : 0;
      if (s->def.at_end == SourceEnd::zeros || kept) std::fill(s->record.begin() + kept, s->record.end(), 0);
    }
    // "pad" gives the bytes left, padded with zeros, as its last record.
    bool padded = ends_now && s->def.at_end == SourceEnd::pad && s->reader->trailing_bytes() > 0;
    if (s->ended && !padded && (s->def.at_end == SourceEnd::stop || s->def.at_end == SourceEnd::pad)) {
      more = false;
      continue;
    }
    size_t offset = 0;
    for (const auto& [buffer, bytes] : s->targets) {
      std::memcpy(buffer, s->record.data() + offset, bytes);
      offset += bytes;
    }
  }
  return more;
}

void Run::write_sinks() {
  // The time at which the step ran, as the blocks saw it.
  double time = static_cast<double>(engine_.steps() - 1) * model_.sample_time;
  for (auto& s : sinks_) s->writer->write(s->ports, engine_.steps(), time);
}

bool Run::step() {
  if (!read_sources()) return false;
  for (const StepObserver& o : step_start_observers_) o(*this);
  engine_.step();
  write_sinks();
  for (const StepObserver& o : observers_) o(*this);
  return true;
}

void Run::finish() {
  for (size_t i = 0; i < model_.blocks.size(); ++i) {
    if (!model_.blocks[i].save_state.empty()) save_snapshot_file(engine_, *blocks_[i], model_.blocks[i].save_state);
  }
  if (!model_.coverage.empty()) write_coverage_file(module_, model_.coverage);
}

void Run::terminate() { engine_.terminate(); }

void Run::flush() {
  for (auto& s : sinks_) {
    if (s->file && std::fflush(s->file) != 0)
      throw RecordError("cannot write " + stream_name(s->def.file, false) + ": " + std::strerror(errno));
  }
}

bool Run::interrupted() const {
  for (const auto& s : sources_)
    if (s->reader->interrupted()) return true;
  return false;
}

size_t Run::trailing_bytes(const std::string& source) const {
  for (const auto& s : sources_)
    if (s->def.name == source) return s->reader->trailing_bytes();
  throw std::out_of_range("the model has no source '" + source + "'");
}

std::vector<std::string> Run::warnings() const {
  std::vector<std::string> notes;
  for (const auto& s : sources_) {
    size_t n = s->reader->trailing_bytes();
    std::string step = " a step of " + std::to_string(s->reader->layout().bytes()) + " bytes";
    if (n && s->def.at_end == SourceEnd::pad)
      notes.push_back("padded the last " + std::to_string(n) + " bytes of the input with zeros to fill" + step);
    else if (n)
      notes.push_back("ignored " + std::to_string(n) + " bytes at the end of the input that do not fill" + step);
  }
  return notes;
}

RunOutcome run_to_end(Run& run) {
  RunOutcome outcome;
  auto fail = [&](RunFailure kind, const std::string& text) {
    if (outcome.failure == RunFailure::none) outcome.failure = kind;
    outcome.errors.push_back({kind, text});
  };
  try {
    run.start();
    const std::optional<long>& limit = run.model().steps;
    while ((!limit || run.steps() < *limit) && run.step()) {
    }
    outcome.interrupted = run.interrupted();
    if (outcome.interrupted) fail(RunFailure::stopped, "Simulation interrupted by the user.");
    for (const std::string& w : run.warnings()) outcome.warnings.push_back(w);
    if (!outcome.interrupted) run.finish();
    else if (!run.model().coverage.empty()) write_coverage_file(run.engine().module(), run.model().coverage);
  } catch (const SimulationError& e) {
    fail(RunFailure::stopped, e.what());
  } catch (const std::runtime_error& e) {
    fail(RunFailure::data, e.what());
  }
  try {
    run.flush();
  } catch (const std::runtime_error& e) {
    fail(RunFailure::data, e.what());
  }
  try {
    run.terminate();
  } catch (const SimulationError& e) {
    fail(RunFailure::stopped, e.what());
  }
  outcome.steps = run.steps();
  return outcome;
}

}  // namespace sim
