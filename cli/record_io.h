// Step records on a stream: per step the block's input (or output) ports in
// port order, each element in its own type. Raw records are the elements'
// little-endian bytes; csv records are one line of comma-separated values.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/block/block_record.h"

namespace cli {

enum class Format { raw, csv };

struct PortLayout {
  std::vector<host::PortSpec> ports;
  size_t bytes() const;
};

class RecordReader {
 public:
  RecordReader(std::FILE* in, Format format, PortLayout layout);
  // Fills one record's bytes; false at the end of the input. A csv line of
  // the wrong shape throws std::runtime_error naming the line.
  bool next(std::vector<unsigned char>& record);
  // Bytes at the end of a raw input that did not fill a whole record.
  size_t trailing_bytes() const { return trailing_; }
  bool interrupted() const { return interrupted_; }

 private:
  std::FILE* in_;
  Format format_;
  PortLayout layout_;
  size_t trailing_ = 0;
  long line_ = 0;
  bool interrupted_ = false;
};

// Writes one record of the output ports; throws std::runtime_error when the
// output cannot be written.
void write_record(std::FILE* out, Format format, const PortLayout& layout, const std::vector<const void*>& ports);

}  // namespace cli
