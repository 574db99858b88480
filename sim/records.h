// Step records: per step the elements of some ports, in port order, each
// element in its port's type. A raw record is the elements' little-endian
// bytes. A csv text that a run writes starts with a header row, "step,time,"
// and a name per element (sim/csv_format.h), and each record is the step,
// its time and the values. A csv text that a run reads may start with a
// header row naming the same elements, with or without "step,time," before
// them: the records then carry the columns it names (step and time are
// read and not used); without a header a record is the values alone. Blank
// lines and lines that start with '#' hold no record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/block_input.h"
#include "sim/chart_catalog.h"
#include "sim/csv_format.h"

namespace sim {

enum class RecordFormat { raw, csv };

// The ports a record holds, in order.
struct RecordLayout {
  std::vector<PortInfo> ports;
  size_t bytes() const;
};

// A record that cannot be read or written: the message names the stream
// and, for csv, the line, the field and what a record holds.
struct RecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads records from a stream (a file or standard input) or from bytes in
// memory. A stream is read in big blocks (sim/block_input.h): a record or
// a csv line may lie across two of them.
class RecordReader {
 public:
  RecordReader(std::FILE* in, std::string name, RecordFormat format, RecordLayout layout,
               BlockInput::ReadAheadUse read_ahead = BlockInput::ReadAheadUse::with_cores);
  RecordReader(std::span<const unsigned char> data, std::string name, RecordFormat format, RecordLayout layout);

  // Fills one record of layout().bytes() bytes; false, with the record as
  // it was, at the end of the input. A raw record that lies whole in the
  // block read is copied from it at once.
  bool next(unsigned char* record) {
    if (!in_block_ || input_.size() < record_bytes_) return next_record(record);
    std::memcpy(record, input_.data(), record_bytes_);
    input_.skip(record_bytes_);
    return true;
  }
  // The next raw record where it lies, layout().bytes() bytes: in the block
  // read, or pieced together in a buffer of the reader's own when it spans
  // two blocks or begins in the bytes fed first; null at the end of the
  // input. The bytes stay as they are until the next read, and after a read
  // that found the end last_record() still gives the last record.
  const unsigned char* next_in_place() {
    if (const unsigned char* record = next_in_block()) [[likely]]
      return record;
    return next_pieced();
  }
  // The same for a raw record that lies whole in the block read while no
  // bytes are kept (the usual record of a long input): null, with nothing
  // read, for any other, which next_in_place() then reads. It calls nothing.
  const unsigned char* next_in_block() {
    if (!in_block_ || input_.size() < record_bytes_) [[unlikely]]
      return nullptr;
    const unsigned char* record = input_.data();
    input_.skip(record_bytes_);
    return last_ = record;
  }
  // The record the last read in place gave, null before the first.
  const unsigned char* last_record() const { return last_; }
  // Bytes at the end of a raw input that did not fill a whole record.
  size_t trailing_bytes() const { return trailing_; }
  std::span<const unsigned char> trailing_record() const { return {partial_.get(), trailing_}; }
  // Whether the end came from a user interrupt while waiting for input.
  bool interrupted() const { return interrupted_; }
  const RecordLayout& layout() const { return layout_; }
  // Records read so far, and every byte read (a part-record at the end too).
  uint64_t records() const { return records_ + uncounted() / (record_bytes_ ? record_bytes_ : 1); }
  uint64_t bytes() const { return bytes_ + uncounted(); }

  // Bytes read before the input's own: what an earlier run read and no
  // step used.
  void feed_first(std::vector<unsigned char> bytes) {
    first_ = std::move(bytes);
    set_whole_records(format_ == RecordFormat::raw && first_.empty());
  }
  // Keeps the bytes read since the last mark_used(), so that a run can hand
  // on what no step used: unused() gives them, then the bytes fed first
  // that are not read yet. A csv line without its end is then no record.
  void keep_unused() {
    keep_ = true;
    set_whole_records(whole_records_);
  }
  void mark_used() {
    if (keep_) unused_.clear();
  }
  std::vector<unsigned char> unused() const;
  // Bytes read so far: with those fed first, and of the input itself.
  uint64_t taken() const { return first_at_ + input_taken_ + uncounted(); }
  uint64_t input_taken() const { return input_taken_ + uncounted(); }
  size_t fed_first() const { return first_.size(); }
  // Bytes of a stream read ahead of the records taken: read, and not yet
  // in any record.
  std::vector<unsigned char> read_ahead() const { return {input_.data(), input_.data() + input_.size()}; }

 private:
  bool next_record(unsigned char* record);
  const unsigned char* next_pieced();
  bool piece_raw();
  bool next_raw(unsigned char* record);
  bool next_csv(unsigned char* record);
  bool read_line(std::string& line);
  size_t take_first(unsigned char* record, size_t n);
  bool refill();
  void read_header();
  void read_values(unsigned char* record);
  [[noreturn]] void refuse(const std::string& what) const;
  void set_whole_records(bool whole) {
    whole_records_ = whole;
    in_block_ = whole && !keep_ && record_bytes_ > 0;
  }
  // The records taken whole from the block since the counters last counted:
  // their bytes, which count into input_taken_ and bytes_, and one record
  // each into records_.
  uint64_t uncounted() const { return static_cast<uint64_t>(input_.data() - counted_); }
  // Before any read that counts as it goes.
  void count_taken();
  // Counts the records taken whole first and, when it ends, however it
  // ends, has the counters count up to where the read left the block.
  struct Counting {
    explicit Counting(RecordReader& r) : reader(r) { r.count_taken(); }
    ~Counting() { reader.counted_ = reader.input_.data(); }
    RecordReader& reader;
  };

  BlockInput input_;
  std::string name_;
  RecordFormat format_;
  RecordLayout layout_;
  size_t record_bytes_;
  size_t trailing_ = 0;
  long line_ = 0;
  bool interrupted_ = false;
  std::string text_;  // the csv line being read
  uint64_t records_ = 0, bytes_ = 0;
  std::vector<std::string_view> fields_;  // its fields
  bool header_seen_ = false;  // the first record line has been looked at
  bool step_time_ = false;    // records carry step and time first
  bool line_ended_ = false;  // text_ ended in a newline
  std::vector<unsigned char> first_;  // fed first
  size_t first_at_ = 0;               // of first_, read
  uint64_t input_taken_ = 0;
  bool keep_ = false;
  std::vector<unsigned char> unused_;
  bool whole_records_;  // raw, with no bytes fed first left: records come straight from the block
  // ... and no bytes kept, with records of some bytes: a record whole in the
  // block is taken by moving past it alone, counted later (uncounted()).
  bool in_block_ = false;
  const unsigned char* counted_ = nullptr;  // where the counters count up to in the block read
  std::unique_ptr<unsigned char[]> partial_;  // a record read across blocks, or the bytes that did not fill one
  std::unique_ptr<unsigned char[]> held_;     // the last record read in place, while the next is read
  const unsigned char* last_ = nullptr;       // the last record read in place: in the block, partial_ or held_
};

// Writes records to a stream or appends them to bytes in memory (raw).
class RecordWriter {
 public:
  // A csv writer writes its header row at once.
  RecordWriter(std::FILE* out, std::string name, RecordFormat format, RecordLayout layout);
  explicit RecordWriter(std::vector<unsigned char>& data, RecordLayout layout);

  // One record of a step (1 for the first) that ran at `time`, each port's
  // elements from its own buffer; raw records hold the elements alone.
  void write(const std::vector<const void*>& ports, long step, double time) {
    if (!staged_raw_) return write_any(ports, step, time);
    ++records_;
    for (size_t k = 0; k < port_bytes_.size(); ++k) put(ports[k], port_bytes_[k]);
  }
  // One raw record appended inline to the bytes kept for a staged stream,
  // when it fits beside them: each port's elements from its own buffer.
  // False, with nothing written, for a record that must go through
  // write(): csv, bytes in memory, a stream not staged, or a full stage.
  bool append(const void* const* ports) {
    if (staged_ + record_bytes_ >= append_end_) [[unlikely]]
      return false;
    unsigned char* at = stage_.get() + staged_;
    staged_ += record_bytes_;
    bytes_ += record_bytes_;
    ++records_;
    for (size_t n : port_bytes_) {
      copy_bytes(at, static_cast<const unsigned char*>(*ports++), n);
      at += n;
    }
    return true;
  }
  // One record whose ports lie one after another.
  void write(const unsigned char* record, long step, double time);
  const RecordLayout& layout() const { return layout_; }
  // Records written so far and their bytes.
  uint64_t records() const { return records_; }
  uint64_t bytes() const { return bytes_; }

  // Keeps up to `bytes` bytes of records and writes them to the stream a
  // block at a time, so that a record costs no call into the stream; the
  // owner calls flush() before it flushes or closes the stream.
  void stage(size_t bytes) {
    stage_ = std::make_unique_for_overwrite<unsigned char[]>(bytes);
    stage_limit_ = bytes;
    staged_raw_ = format_ == RecordFormat::raw && !data_;
    append_end_ = staged_raw_ ? stage_limit_ + 1 : 0;
  }
  // Writes the bytes kept to the stream and flushes it.
  void flush();

 private:
  // A port's bytes without a call: 16 at a time, the last 16 over what the
  // loop left (a narrower port in two moves that may overlap).
  static void copy_bytes(unsigned char* to, const unsigned char* from, size_t n) {
    if (n >= 16) [[likely]] {
      for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
      std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }
  void put(const void* bytes, size_t n) {
    bytes_ += n;
    if (staged_ + n > stage_limit_ || !stage_) return put_past_stage(bytes, n);
    std::memcpy(stage_.get() + staged_, bytes, n);
    staged_ += n;
  }
  void write_any(const std::vector<const void*>& ports, long step, double time);
  void put_past_stage(const void* bytes, size_t n);
  void write_out(const void* bytes, size_t n);
  void write_block(const void* bytes, size_t n);
  [[noreturn]] void fail_write() const;
  std::FILE* out_ = nullptr;
  std::vector<unsigned char>* data_ = nullptr;
  std::string name_;
  RecordFormat format_;
  RecordLayout layout_;
  std::vector<size_t> port_bytes_;  // of each port of the layout
  size_t record_bytes_;             // of a raw record: the ports' bytes together
  size_t append_end_ = 0;           // append() takes a record while the stage would end before this
  std::vector<const void*> record_ports_;  // where each port lies in a record written whole
  std::unique_ptr<unsigned char[]> stage_;  // bytes kept for the stream
  size_t staged_ = 0, stage_limit_ = 0;
  bool staged_raw_ = false;  // raw records to a staged stream: each is its ports' bytes put in turn
  uint64_t records_ = 0, bytes_ = 0;
  CsvLine line_;  // the csv line being written
};

}  // namespace sim
