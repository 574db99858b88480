#include "sim/run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/block/block_record.h"
#include "host/runtime/runtime_state.h"
#include "sim/coverage.h"
#include "sim/input_file.h"
#include "sim/interrupts.h"
#include "sim/model_check.h"
#include "sim/run_checks.h"
#include "sim/snapshot_file.h"
#include "sim/write_failure.h"

namespace sim {

namespace {

// The most a pipe's waiting bytes add to a snapshot file at an interrupt.
constexpr size_t kWaitingInputLimit = size_t{16} << 20;

bool is_pipe(std::FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// A pipe between two runs holds this much, so that neither waits on the
// other at every block; where the system allows less, it stays as it is.
constexpr int kPipeBytes = 1 << 20;
void widen_pipe(std::FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISFIFO(st.st_mode)) fcntl(fileno(f), F_SETPIPE_SZ, kPipeBytes);
}

std::optional<uint64_t> regular_file_size(std::FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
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
  std::optional<RecordReader> reader;  // held in place: a step reaches it with no load of its own
  std::vector<unsigned char> record;
  std::vector<std::pair<void*, size_t>> targets;  // input port buffers, in record order
  // The ports of a raw source read the record where the reader holds it,
  // each its part; empty once the input has ended, or for a csv source,
  // whose records are copied into the ports.
  struct PortInPlace {
    SimStruct* block;
    int port;
    size_t offset;  // of its part in the record
    DTypeId type;
    int width;
  };
  std::vector<PortInPlace> in_place;
  // What a record's address is a multiple of, for each of its ports to begin
  // on a whole element; one that lies elsewhere is read from `record`.
  uintptr_t record_alignment = 1;
  unsigned char* into = nullptr;  // where a record is read: the one port it feeds, or `record`, then the ports
  size_t first_block = 0;                          // the block its first port is on
  uint64_t record_begin = 0, record_end = 0;       // where the last record copied lay in what was read
  bool ended = false;
  std::optional<uint64_t> size;  // the whole input's bytes, when known
  ~OpenSource() {
    if (file && file != stdin) std::fclose(file);
  }
};

inline bool Run::aligned_record(const OpenSource& s, const unsigned char* record) {
  return (reinterpret_cast<uintptr_t>(record) & (s.record_alignment - 1)) == 0;
}

struct Run::OpenSink {
  explicit OpenSink(const Sink& d) : def(d) {}
  const Sink& def;
  std::unique_ptr<OutputFile> output;  // a sink with a file; standard output is written as it goes
  std::vector<unsigned char> data;  // a sink without a file
  // Held in place, so that a step's append reaches it with no load of its own.
  std::optional<RecordWriter> writer;
  std::vector<const void*> ports;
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
    : model_(std::move(model)), engine_(module) {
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
  open_outputs();
  check_files();
}

void Run::open_outputs() {
  state_files_.resize(model_.blocks.size());
  for (size_t i = 0; i < model_.blocks.size(); ++i) {
    const ModelBlock& b = model_.blocks[i];
    if (!b.load_state.empty()) check_input(b.load_state);
    if (!b.save_state.empty()) state_files_[i] = std::make_unique<OutputFile>(b.save_state);
  }
  if (!model_.coverage.empty()) coverage_file_ = std::make_unique<OutputFile>(model_.coverage);
}

void Run::check_files() const {
  std::vector<FileUse> uses;
  for (const auto& s : sources_)
    if (s->file) uses.push_back({stream_name(s->def.file, true), "", identity_of(fileno(s->file)), FileRole::input});
  for (const auto& s : sinks_) {
    if (s->output) uses.push_back({s->output->name(), s->output->target(), s->output->identity(), FileRole::output});
    else if (!s->def.file.empty()) uses.push_back({"standard output", "", identity_of(STDOUT_FILENO), FileRole::output});
  }
  for (size_t i = 0; i < model_.blocks.size(); ++i) {
    const ModelBlock& b = model_.blocks[i];
    if (!b.load_state.empty()) uses.push_back({b.load_state, "", identity_of(b.load_state), FileRole::loaded_snapshot});
    if (const OutputFile* f = state_files_[i].get())
      uses.push_back({f->name(), f->target(), f->identity(), FileRole::saved_snapshot});
  }
  if (coverage_file_)
    uses.push_back({coverage_file_->name(), coverage_file_->target(), coverage_file_->identity(), FileRole::output});
  check_files_apart(uses);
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
  if (s.format == RecordFormat::raw) read_in_place(*open, s);
  bool one_port = open->targets.size() == 1;
  open->into = one_port ? static_cast<unsigned char*>(open->targets[0].first) : open->record.data();
  if (one_port) std::memset(open->into, 0, open->record.size());  // as a source that never gives a record leaves it
  for (size_t i = 0; i < model_.blocks.size(); ++i)
    if (!s.to.empty() && model_.blocks[i].name == s.to[0].block) open->first_block = i;
  if (s.stream) {
    open->reader.emplace(s.stream, s.name, s.format, layout);
  } else if (s.file.empty()) {
    std::span<const unsigned char> bytes = s.bytes.data() ? s.bytes : std::span<const unsigned char>(s.data);
    open->reader.emplace(bytes, s.name, s.format, layout);
    open->size = bytes.size();
  } else {
    open->file = open_input(s.file);
    widen_pipe(open->file);
    open->reader.emplace(open->file, stream_name(s.file, true), s.format, layout);
    open->size = regular_file_size(open->file);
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
    open->writer.emplace(open->data, layout);
  } else {
    if (s.file != "-") open->output = std::make_unique<OutputFile>(s.file);
    std::FILE* f = open->output ? open->output->stream() : stdout;
    if (f == stdout) buffer_standard_output();
    widen_pipe(f);
    open->writer.emplace(f, stream_name(s.file, false), s.format, layout);
    open->writer->stage(kOutputBlockBytes);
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
    if (model_.blocks[i].load_state.empty()) continue;
    std::vector<unsigned char> kept = load_snapshot_file(engine_, *blocks_[i], model_.blocks[i].load_state);
    if (OpenSource* s = source_kept_by(i)) s->reader->feed_first(std::move(kept));
  }
  for (size_t i = 0; i < model_.blocks.size(); ++i) {
    if (!state_files_[i]) continue;
    before_step_.emplace_back(*blocks_[i]);
    if (OpenSource* s = source_kept_by(i)) {
      s->reader->keep_unused();
      keeping_.push_back(&*s->reader);
    }
  }
  for (const StepObserver& o : start_observers_) o(*this);
}

// The source whose unused input a block's snapshot file keeps: the first
// that ends the run and feeds the block first.
Run::OpenSource* Run::source_kept_by(size_t block) const {
  for (const auto& s : sources_)
    if (s->first_block == block && s->def.at_end == SourceEnd::stop) return s.get();
  return nullptr;
}

// The record a source gives once its input has ended, if any: "zeros" all
// zeros, "hold" the last again, "pad" the bytes left padded with zeros,
// once.
bool Run::record_after_end(OpenSource& s) {
  bool ends_now = !s.ended;
  s.ended = true;
  size_t bytes = s.record.size();
  switch (s.def.at_end) {
    case SourceEnd::zeros:
      if (ends_now) std::memset(s.into, 0, bytes);
      return true;
    case SourceEnd::hold:
      return true;
    case SourceEnd::pad: {
      std::span<const unsigned char> rest = s.reader->trailing_record();
      if (!ends_now || rest.empty()) return false;
      std::memcpy(s.into, rest.data(), rest.size());
      std::memset(s.into + rest.size(), 0, bytes - rest.size());
      return true;
    }
    case SourceEnd::stop:
      break;
  }
  return false;
}

// The ports read the source's records in place, when each can.
void Run::read_in_place(OpenSource& open, const Source& s) {
  size_t offset = 0;
  for (size_t k = 0; k < s.to.size(); ++k) {
    PortPlace p = place(s.to[k], false);
    auto element = static_cast<uintptr_t>(host::kElementBytes[p.info.type]);
    if (!host::can_point_input(p.block->record(), p.index, p.info.type, p.info.width) || offset % element != 0)
      return open.in_place.clear();
    open.in_place.push_back({p.block->record(), p.index, offset, p.info.type, p.info.width});
    open.record_alignment = std::max(open.record_alignment, element);
    offset += p.info.bytes();
  }
}

// The record a source read into `record` to the ports it feeds.
void Run::give_record(OpenSource& s) {
  size_t offset = 0;
  for (const auto& [buffer, bytes] : s.targets) {
    std::memcpy(buffer, s.record.data() + offset, bytes);
    offset += bytes;
  }
}

// The next record in place; false at the end of the input.
bool Run::next_in_place(OpenSource& s) {
  const unsigned char* record = s.reader->next_in_place();
  if (!record) [[unlikely]]
    return end_in_place(s);
  point_ports(s, record);
  return true;
}

// The ports of a source read in place read `record`, or a copy of it when
// it lies where their elements cannot begin.
void Run::point_ports(OpenSource& s, const unsigned char* record) {
  if (!aligned_record(s, record)) [[unlikely]]
    record = static_cast<const unsigned char*>(std::memcpy(s.record.data(), record, s.record.size()));
  for (const OpenSource::PortInPlace& p : s.in_place) host::point_input(p.block, p.port, record + p.offset, p.type, p.width);
}

// At the end of the input the ports read their own buffers again, which
// then hold the last record as a copied source leaves it.
bool Run::end_in_place(OpenSource& s) {
  if (const unsigned char* last = s.reader->last_record()) {
    std::memcpy(s.into, last, s.record.size());
    if (s.into == s.record.data()) give_record(s);
  }
  for (const OpenSource::PortInPlace& p : s.in_place) host::own_input(p.block, p.port);
  s.in_place.clear();
  return false;
}

// Every source's next record. The usual step of a long raw input, each
// record whole in the block read and where its ports' elements may begin,
// calls nothing but the ports' pointing; from the first source that needs
// more on, read_sources_from() reads them.
bool Run::read_sources() {
  for (auto s = sources_.begin(), end = sources_.end(); s != end; ++s) {
    OpenSource& open = **s;
    const unsigned char* record = open.in_place.empty() ? nullptr : open.reader->next_in_block();
    if (!record || !aligned_record(open, record)) [[unlikely]]
      return read_sources_from(s, record);
    for (const OpenSource::PortInPlace& p : open.in_place)
      host::point_input(p.block, p.port, record + p.offset, p.type, p.width);
  }
  return true;
}

// The sources from `first` on, whose record `taken` is, when not null, read
// in place already. A source read in place notes nothing else: where its
// record lay follows from what its reader has taken (step_place). A copied
// source notes it, since a csv record's bytes are its line's.
bool Run::read_sources_from(SourceList::iterator first, const unsigned char* taken) {
  bool more = true;
  if (taken) point_ports(**first++, taken);
  for (auto it = first; it != sources_.end(); ++it) {
    OpenSource* s = it->get();
    bool read;
    if (!s->in_place.empty()) [[likely]] {
      if (next_in_place(*s)) [[likely]]
        continue;
      read = false;  // the input has ended: the source goes on as a copied one
    } else {
      s->record_begin = s->reader->taken();
      read = !s->ended && s->reader->next(s->into);
    }
    if (!read && !record_after_end(*s)) {
      more = false;
      continue;
    }
    s->record_end = s->reader->taken();
    if (s->into == s->record.data()) give_record(*s);
  }
  return more;
}

// A raw record to a staged stream is appended inline; any other record
// goes the whole way.
void Run::write_sinks() {
  for (auto& s : sinks_)
    if (!s->writer->append(s->ports.data())) [[unlikely]]
      write_sink(*s);
}

void Run::write_sink(OpenSink& s) {
  // The time at which the step ran, as the blocks saw it.
  double time = static_cast<double>(engine_.steps() - 1) * model_.sample_time;
  s.writer->write(s.ports, engine_.steps(), time);
}

bool Run::step() {
  if (!read_sources()) return false;
  for (BlockBytes& b : before_step_) b.take();
  {
    StepRunning running;
    engine_.step();
  }
  if (!sinks_.empty()) write_sinks();
  for (RecordReader* r : keeping_) r->mark_used();
  for (const StepObserver& o : observers_) o(*this);
  return true;
}

void Run::undo_step() {
  for (const BlockBytes& b : before_step_) b.put_back();
}

std::string Run::step_place(const std::string& block_path) const {
  std::string ranges;
  for (const auto& s : sources_) {
    if (s->ended) continue;
    // A record read in place is the last record's bytes of what was taken.
    bool in_place = !s->in_place.empty();
    uint64_t end = in_place ? s->reader->taken() : s->record_end;
    uint64_t begin = in_place ? end - s->record.size() : s->record_begin;
    ranges += (ranges.empty() ? "" : ", ") + input_range_text(s->def.name, begin, end, s->reader->fed_first());
  }
  return "at step " + std::to_string(steps() + 1) + " of block " + block_path +
         (ranges.empty() ? "" : " (" + ranges + ")");
}

// The block's snapshot file with the input no step used; a note on where
// a run that loads it carries on, or "" when it is all the input there was.
std::string Run::save_state(size_t block, bool interrupted, bool ended_early) {
  OpenSource* source = source_kept_by(block);
  std::vector<unsigned char> kept = source ? source->reader->unused() : std::vector<unsigned char>();
  uint64_t read = source ? source->reader->input_taken() : 0;
  if (source && interrupted && source->file && is_pipe(source->file)) {
    // What the reader read ahead, then what still waits in the pipe.
    std::vector<unsigned char> waiting = source->reader->read_ahead();
    size_t room = kWaitingInputLimit - std::min(kWaitingInputLimit, waiting.size());
    std::vector<unsigned char> in_pipe = read_waiting_input(source->file, room);
    waiting.insert(waiting.end(), in_pipe.begin(), in_pipe.end());
    kept.insert(kept.end(), waiting.begin(), waiting.end());
    read += waiting.size();
  }
  std::vector<unsigned char> bytes = snapshot_file_bytes(engine_, *blocks_[block], kept);
  state_files_[block]->write(bytes.data(), bytes.size());
  return ended_early || !kept.empty() ? saved_state_note(block, source, kept.size(), read) : "";
}

std::vector<std::string> Run::finish(bool interrupted, bool ended_early) {
  for (auto& s : sinks_)
    if (s->output) s->writer->flush();
  std::vector<std::string> notes;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (!state_files_[i]) continue;
    std::string note = save_state(i, interrupted, ended_early);
    if (!note.empty()) notes.push_back(note);
  }
  if (coverage_file_) {
    std::string text = coverage_text();
    coverage_file_->write(text.data(), text.size());
  }
  std::vector<OutputFile*> files;
  for (const auto& s : sinks_)
    if (s->output) files.push_back(s->output.get());
  for (const auto& f : state_files_)
    if (f) files.push_back(f.get());
  if (coverage_file_) files.push_back(coverage_file_.get());
  for (OutputFile* f : files) f->close();  // every byte on disk before any target is replaced
  for (OutputFile* f : files) f->commit();
  return notes;
}

std::string Run::saved_state_note(size_t block, const OpenSource* source, size_t kept, uint64_t read) const {
  std::string note = state_files_[block]->name() + " holds the state after step " + std::to_string(steps());
  if (!source) return note;
  if (kept > 0) note += " and the " + std::to_string(kept) + " bytes of input that no step used";
  note += "; a run that loads it reads " + std::string(kept > 0 ? "those first, then " : "") +
          stream_name(source->def.file, true) + " after its first " + std::to_string(read) + " bytes";
  return note;
}

void Run::terminate() { engine_.terminate(); }

void Run::flush() {
  for (auto& s : sinks_) {
    if (s->def.file != "-") continue;
    s->writer->flush();
    if (!write_fails() && std::fflush(stdout) == 0) continue;
    std::string text = "cannot write standard output: " + std::string(std::strerror(errno));
    if (errno == EPIPE) throw OutputClosed(text);
    throw RecordError(text);
  }
}

RunCounts Run::counts() const {
  RunCounts c;
  c.input_size = 0;
  for (const auto& s : sources_) {
    c.records_in += s->reader->records();
    c.bytes_in += s->reader->bytes();
    c.input_size = c.input_size && s->size ? std::optional(*c.input_size + *s->size) : std::nullopt;
  }
  if (sources_.empty()) c.input_size.reset();
  for (const auto& s : sinks_) {
    c.records_out += s->writer->records();
    c.bytes_out += s->writer->bytes();
  }
  return c;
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
    if (n == 0 || (state_files_[s->first_block] && source_kept_by(s->first_block) == s.get())) continue;
    std::string step = " a step of " + std::to_string(s->reader->layout().bytes()) + " bytes";
    if (s->def.at_end == SourceEnd::pad)
      notes.push_back("padded the last " + std::to_string(n) + " bytes of the input with zeros to fill" + step);
    else
      notes.push_back("ignored " + std::to_string(n) + " bytes at the end of the input that do not fill" + step);
  }
  return notes;
}

}  // namespace sim
