#include "sim/records.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "sim/csv_format.h"
#include "sim/interrupt_request.h"
#include "sim/interrupts.h"
#include "sim/output_file.h"
#include "sim/write_failure.h"

static_assert(std::endian::native == std::endian::little, "raw records are the host's little-endian bytes");

namespace sim {

size_t RecordLayout::bytes() const {
  size_t n = 0;
  for (const PortInfo& p : ports) n += p.bytes();
  return n;
}

namespace {

void store(unsigned char* p, DTypeId type, double v) {
  switch (type) {
    case SS_UINT8: { uint8_t x = static_cast<uint8_t>(v); std::memcpy(p, &x, 1); break; }
    case SS_UINT32: { uint32_t x = static_cast<uint32_t>(v); std::memcpy(p, &x, 4); break; }
    case SS_INT32: { int32_t x = static_cast<int32_t>(v); std::memcpy(p, &x, 4); break; }
    case SS_BOOLEAN: { bool x = v != 0; std::memcpy(p, &x, 1); break; }
    default: std::memcpy(p, &v, 8); break;
  }
}

// Whole numbers in range for the integer types; any double for doubles.
bool fits(DTypeId type, double v) {
  switch (type) {
    case SS_UINT8: return v >= 0 && v <= 255 && v == static_cast<int>(v);
    case SS_UINT32: return v >= 0 && v <= 4294967295.0 && v == static_cast<double>(static_cast<uint32_t>(v));
    case SS_INT32: return v >= -2147483648.0 && v <= 2147483647.0 && v == static_cast<double>(static_cast<int32_t>(v));
    case SS_BOOLEAN: return v == 0 || v == 1;
    default: return true;
  }
}

// What a field of the type must be, for messages.
const char* fitting_values(DTypeId type) {
  switch (type) {
    case SS_UINT8: return "a whole number from 0 to 255";
    case SS_UINT32: return "a whole number from 0 to 4294967295";
    case SS_INT32: return "a whole number from -2147483648 to 2147483647";
    case SS_BOOLEAN: return "0 or 1";
    default: return "a number";
  }
}

// The first field of a header row is a name, never a number.
bool is_header(const std::vector<std::string_view>& fields) { return !parse_double(fields.front()); }

std::string quoted(std::string_view field) { return "('" + std::string(field) + "')"; }

}  // namespace

RecordReader::RecordReader(std::FILE* in, std::string name, RecordFormat format, RecordLayout layout,
                           BlockInput::ReadAheadUse read_ahead)
    : input_(in, read_ahead), name_(std::move(name)), format_(format), layout_(std::move(layout)),
      record_bytes_(layout_.bytes()), partial_(std::make_unique_for_overwrite<unsigned char[]>(record_bytes_)),
      held_(std::make_unique_for_overwrite<unsigned char[]>(record_bytes_)) {
  set_whole_records(format_ == RecordFormat::raw);
  counted_ = input_.data();
}

RecordReader::RecordReader(std::span<const unsigned char> data, std::string name, RecordFormat format,
                           RecordLayout layout)
    : input_(data), name_(std::move(name)), format_(format), layout_(std::move(layout)),
      record_bytes_(layout_.bytes()), partial_(std::make_unique_for_overwrite<unsigned char[]>(record_bytes_)),
      held_(std::make_unique_for_overwrite<unsigned char[]>(record_bytes_)) {
  set_whole_records(format_ == RecordFormat::raw);
  counted_ = input_.data();
}

void RecordReader::count_taken() {
  uint64_t n = uncounted();
  input_taken_ += n;
  bytes_ += n;
  if (record_bytes_) records_ += n / record_bytes_;
  counted_ = input_.data();
}

bool RecordReader::next_record(unsigned char* record) {
  Counting counting(*this);
  bool got = format_ == RecordFormat::raw ? next_raw(record) : next_csv(record);
  records_ += got;
  return got;
}

std::vector<unsigned char> RecordReader::unused() const {
  std::vector<unsigned char> bytes = unused_;
  bytes.insert(bytes.end(), first_.begin() + static_cast<std::ptrdiff_t>(first_at_), first_.end());
  return bytes;
}

// The next of the bytes fed first, up to n.
size_t RecordReader::take_first(unsigned char* record, size_t n) {
  size_t got = std::min(n, first_.size() - first_at_);
  if (got) std::memcpy(record, first_.data() + first_at_, got);
  first_at_ += got;
  set_whole_records(format_ == RecordFormat::raw && first_at_ == first_.size());
  return got;
}

// The next block of the input; false at its end (or a user interrupt).
bool RecordReader::refill() {
  if (!input_.streamed()) return false;
  if (input_.fill()) return true;
  if (input_.failed() && !interrupt_requested()) throw RecordError("cannot read " + name_ + ": " + std::strerror(errno));
  interrupted_ = interrupt_requested();
  return false;
}

// A record may lie across blocks: it is put together apart, so that an
// input that ends leaves the record as it was. Once the user asks to stop,
// what was read is used and no more is waited for.
bool RecordReader::piece_raw() {
  unsigned char* part = partial_.get();
  size_t n = record_bytes_, got = take_first(part, n);
  bool stopping = false;
  for (;;) {
    size_t k = input_.take(part + got, n - got);
    got += k;
    input_taken_ += k;
    if (got == n || stopping || !refill()) break;
    stopping = interrupt_requested();
  }
  if (stopping && got < n) interrupted_ = true;
  if (keep_) unused_.insert(unused_.end(), part, part + got);
  bytes_ += got;
  if (got < n) trailing_ = got;
  return got == n;
}

bool RecordReader::next_raw(unsigned char* record) {
  if (!piece_raw()) return false;
  if (record_bytes_) std::memcpy(record, partial_.get(), record_bytes_);
  return true;
}

// The last record is kept apart first: piecing the next one overwrites
// the block it lay in, or the piece it was.
const unsigned char* RecordReader::next_pieced() {
  if (format_ != RecordFormat::raw) throw std::logic_error(name_ + ": a csv record is read into the ports");
  Counting counting(*this);
  if (whole_records_ && record_bytes_ > 0 && input_.size() >= record_bytes_) {  // whole, with the bytes kept
    const unsigned char* record = input_.data();
    unused_.insert(unused_.end(), record, record + record_bytes_);
    input_.skip(record_bytes_);
    input_taken_ += record_bytes_, bytes_ += record_bytes_, ++records_;
    return last_ = record;
  }
  if (last_ && last_ != held_.get()) last_ = static_cast<unsigned char*>(std::memcpy(held_.get(), last_, record_bytes_));
  if (!piece_raw()) return nullptr;
  ++records_;
  return last_ = partial_.get();
}

// One line without its end, of any length, across blocks; false at the end
// of the input (at a user interrupt, with the part of a line read so far in
// `line`).
bool RecordReader::read_line(std::string& line) {
  line.clear();
  line_ended_ = false;
  while (first_at_ < first_.size()) {  // the bytes fed first come before the input's own
    char c = static_cast<char>(first_[first_at_++]);
    if (c == '\n') return line_ended_ = true;
    line.push_back(c);
  }
  for (;;) {
    if (input_.empty() && !refill()) return !line.empty() && !interrupted_;
    const unsigned char* begin = input_.data();
    const void* end = std::memchr(begin, '\n', input_.size());
    size_t n = end ? static_cast<size_t>(static_cast<const unsigned char*>(end) - begin) : input_.size();
    line.append(reinterpret_cast<const char*>(begin), n);
    n += end ? 1 : 0;
    input_.skip(n);
    input_taken_ += n;
    bytes_ += n;
    if (end) return line_ended_ = true;
  }
}

namespace {
// Blank lines and lines whose first mark is '#' hold no record.
bool holds_record(const std::string& line) {
  size_t first = line.find_first_not_of(" \t\r");
  return first != std::string::npos && line[first] != '#';
}
}  // namespace

[[noreturn]] void RecordReader::refuse(const std::string& what) const {
  std::string record = step_time_ ? std::string(kStepColumn) + "," + kTimeColumn + "," : "";
  throw RecordError(name_ + ":" + std::to_string(line_) + ": " + what + "; a record is " + record +
                    record_description(layout_.ports));
}

// A header row names the layout's elements, with or without step and time first.
void RecordReader::read_header() {
  std::vector<std::string> names = column_names(layout_.ports);
  step_time_ = fields_.front() == kStepColumn;
  if (step_time_) names.insert(names.begin(), {kStepColumn, kTimeColumn});
  if (fields_.size() != names.size())
    refuse("the header has " + std::to_string(fields_.size()) + " fields where a record has " +
           std::to_string(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    if (fields_[i] != names[i])
      refuse("header field " + std::to_string(i + 1) + " " + quoted(fields_[i]) + " is not '" + names[i] + "'");
  }
}

void RecordReader::read_values(unsigned char* record) {
  size_t skip = step_time_ ? 2 : 0, want = skip;
  for (const PortInfo& port : layout_.ports) want += static_cast<size_t>(port.width);
  if (fields_.size() != want)
    refuse(std::to_string(fields_.size()) + " fields where a record has " + std::to_string(want));
  size_t f = 0;
  for (; f < skip; ++f) {
    if (!parse_double(fields_[f])) refuse("field " + std::to_string(f + 1) + " " + quoted(fields_[f]) + " is not a number");
  }
  for (const PortInfo& port : layout_.ports) {
    for (int i = 0; i < port.width; ++i, ++f) {
      std::optional<double> v = parse_double(fields_[f]);
      if (!v || !fits(port.type, *v))
        refuse("field " + std::to_string(f + 1) + " " + quoted(fields_[f]) + " is not " + fitting_values(port.type));
      store(record, port.type, *v);
      record += ssDataTypeSize(port.type);
    }
  }
}

bool RecordReader::next_csv(unsigned char* record) {
  for (;;) {
    do {
      bool more = read_line(text_);
      if (keep_) {
        unused_.insert(unused_.end(), text_.begin(), text_.end());
        if (line_ended_) unused_.push_back('\n');
      }
      // While unused input is kept, a last line without its end is a part
      // of a record still to come.
      if (!more || (keep_ && !line_ended_)) return false;
      ++line_;
    } while (!holds_record(text_));
    if (text_.find('\0') != std::string::npos) refuse("the line holds a zero byte");
    if (text_.ends_with('\r')) text_.pop_back();
    split_fields(text_, fields_);
    bool first = !header_seen_;
    header_seen_ = true;
    if (first && is_header(fields_)) {
      read_header();
      continue;
    }
    read_values(record);
    return true;
  }
}

namespace {
std::vector<size_t> port_bytes(const RecordLayout& layout) {
  std::vector<size_t> bytes;
  for (const PortInfo& p : layout.ports) bytes.push_back(p.bytes());
  return bytes;
}
}  // namespace

RecordWriter::RecordWriter(std::FILE* out, std::string name, RecordFormat format, RecordLayout layout)
    : out_(out), name_(std::move(name)), format_(format), layout_(std::move(layout)), port_bytes_(port_bytes(layout_)),
      record_bytes_(layout_.bytes()) {
  if (format_ != RecordFormat::csv) return;
  line_.text(kStepColumn).text(kTimeColumn);
  for (const std::string& column : column_names(layout_.ports)) line_.text(column);
  const std::string& text = line_.end();
  put(text.data(), text.size());
}

void RecordWriter::write(const unsigned char* record, long step, double time) {
  record_ports_.clear();
  for (size_t bytes : port_bytes_) {
    record_ports_.push_back(record);
    record += bytes;
  }
  write(record_ports_, step, time);
}

RecordWriter::RecordWriter(std::vector<unsigned char>& data, RecordLayout layout)
    : data_(&data), format_(RecordFormat::raw), layout_(std::move(layout)), port_bytes_(port_bytes(layout_)),
      record_bytes_(layout_.bytes()) {}

// Bytes that do not fit beside those kept: the kept ones go out first,
// then these are kept, or written at once when they fill a block alone.
void RecordWriter::put_past_stage(const void* bytes, size_t n) {
  flush();
  if (n < stage_limit_) {
    std::memcpy(stage_.get(), bytes, n);
    staged_ = n;
  } else if (stage_) {
    write_block(bytes, n);
  } else {
    write_out(bytes, n);
  }
}

void RecordWriter::flush() {
  if (staged_ == 0) return;
  size_t n = std::exchange(staged_, 0);  // when the stream fails, its error is told once
  write_block(stage_.get(), n);
}

void RecordWriter::write_out(const void* bytes, size_t n) {
  if (write_fails() || std::fwrite(bytes, 1, n, out_) != n) fail_write();
}

// A block of records goes to the stream's file itself, after what the
// stream holds: through the stream's buffer each byte would be copied once
// more. A partial write is carried on and a failed one fails the block, as
// the stream does. A stream without a file (one over memory) takes it.
void RecordWriter::write_block(const void* bytes, size_t n) {
  int fd = fileno(out_);
  if (fd < 0) {
    write_out(bytes, n);
    if (write_fails() || std::fflush(out_) != 0) fail_write();
    return;
  }
  if (std::fflush(out_) != 0) fail_write();
  for (const auto* at = static_cast<const unsigned char*>(bytes); n > 0;) {
    ssize_t k = write_fails() ? -1 : ::write(fd, at, n);
    if (k < 0) fail_write();
    at += k;
    n -= static_cast<size_t>(k);
  }
}

void RecordWriter::fail_write() const {
  std::string text = "cannot write " + name_ + ": " + std::strerror(errno);
  if (errno == EPIPE) throw OutputClosed(text);
  throw RecordError(text);
}

void RecordWriter::write_any(const std::vector<const void*>& ports, long step, double time) {
  ++records_;
  if (data_) {
    for (size_t k = 0; k < port_bytes_.size(); ++k) {
      const auto* p = static_cast<const unsigned char*>(ports[k]);
      data_->insert(data_->end(), p, p + port_bytes_[k]);
      bytes_ += port_bytes_[k];
    }
    return;
  }
  if (format_ == RecordFormat::raw) {
    for (size_t k = 0; k < port_bytes_.size(); ++k) put(ports[k], port_bytes_[k]);
    return;
  }
  line_.integer(step).number(time);
  for (size_t k = 0; k < layout_.ports.size(); ++k)
    line_.elements(layout_.ports[k].type, ports[k], layout_.ports[k].width);
  const std::string& text = line_.end();
  put(text.data(), text.size());
}

}  // namespace sim
