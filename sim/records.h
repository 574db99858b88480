// Step records: per step the elements of some ports, in port order, each
// element in its port's type. A raw record is the elements' little-endian
// bytes; a csv record is one line of comma-separated values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/chart_catalog.h"

namespace sim {

enum class RecordFormat { raw, csv };

// The ports a record holds, in order.
struct RecordLayout {
  std::vector<PortInfo> ports;
  size_t bytes() const;
};

// A record that cannot be read or written: the message names the stream
// and, for csv, the line.
struct RecordError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads records from a stream (a file or standard input) or from bytes in
// memory.
class RecordReader {
 public:
  RecordReader(std::FILE* in, std::string name, RecordFormat format, RecordLayout layout);
  RecordReader(const std::vector<unsigned char>& data, std::string name, RecordFormat format, RecordLayout layout);

  // Fills one record of layout().bytes() bytes; false at the end of the input.
  bool next(unsigned char* record);
  // Bytes at the end of a raw input that did not fill a whole record.
  size_t trailing_bytes() const { return trailing_; }
  // Whether the end came from a user interrupt while waiting for input.
  bool interrupted() const { return interrupted_; }
  const RecordLayout& layout() const { return layout_; }

 private:
  bool next_raw(unsigned char* record);
  bool next_csv(unsigned char* record);
  bool read_line(std::string& line);

  std::FILE* in_ = nullptr;
  const std::vector<unsigned char>* data_ = nullptr;
  size_t offset_ = 0;  // into data_
  std::string name_;
  RecordFormat format_;
  RecordLayout layout_;
  size_t trailing_ = 0;
  long line_ = 0;
  bool interrupted_ = false;
  std::string text_;  // the csv line being read
};

// Writes records to a stream or appends them to bytes in memory (raw).
class RecordWriter {
 public:
  RecordWriter(std::FILE* out, std::string name, RecordFormat format, RecordLayout layout);
  explicit RecordWriter(std::vector<unsigned char>& data, RecordLayout layout);

  // One record, each port's elements from its own buffer.
  void write(const std::vector<const void*>& ports);
  // One record whose ports lie one after another.
  void write(const unsigned char* record);
  const RecordLayout& layout() const { return layout_; }

 private:
  std::FILE* out_ = nullptr;
  std::vector<unsigned char>* data_ = nullptr;
  std::string name_;
  RecordFormat format_;
  RecordLayout layout_;
};

}  // namespace sim
