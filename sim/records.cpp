#include "sim/records.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sim/interrupts.h"

static_assert(std::endian::native == std::endian::little, "raw records are the host's little-endian bytes");

namespace sim {

size_t RecordLayout::bytes() const {
  size_t n = 0;
  for (const PortInfo& p : ports) n += p.bytes();
  return n;
}

namespace {

// Whether a failed read is a signal that only interrupted the wait: it
// carries on unless the user asked the run to stop.
bool read_interrupted(std::FILE* in) {
  if (!std::ferror(in) || errno != EINTR || interrupt_requested()) return false;
  std::clearerr(in);
  return true;
}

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

std::string element_text(DTypeId type, const unsigned char* p, int i) {
  char text[32];
  switch (type) {
    case SS_UINT8: std::snprintf(text, sizeof text, "%u", p[i]); break;
    case SS_UINT32: { uint32_t v; std::memcpy(&v, p + 4 * i, 4); std::snprintf(text, sizeof text, "%u", v); break; }
    case SS_INT32: { int32_t v; std::memcpy(&v, p + 4 * i, 4); std::snprintf(text, sizeof text, "%d", v); break; }
    case SS_BOOLEAN: std::snprintf(text, sizeof text, "%d", p[i] ? 1 : 0); break;
    default: { double v; std::memcpy(&v, p + 8 * i, 8); std::snprintf(text, sizeof text, "%.17g", v); break; }
  }
  return text;
}

}  // namespace

RecordReader::RecordReader(std::FILE* in, std::string name, RecordFormat format, RecordLayout layout)
    : in_(in), name_(std::move(name)), format_(format), layout_(std::move(layout)) {}

RecordReader::RecordReader(const std::vector<unsigned char>& data, std::string name, RecordFormat format,
                           RecordLayout layout)
    : data_(&data), name_(std::move(name)), format_(format), layout_(std::move(layout)) {}

bool RecordReader::next(unsigned char* record) {
  return format_ == RecordFormat::raw ? next_raw(record) : next_csv(record);
}

bool RecordReader::next_raw(unsigned char* record) {
  size_t n = layout_.bytes(), got = 0;
  if (data_) {
    got = std::min(n, data_->size() - offset_);
    std::memcpy(record, data_->data() + offset_, got);
    offset_ += got;
  }
  while (in_ && got < n) {
    size_t k = std::fread(record + got, 1, n - got, in_);
    got += k;
    if (k > 0 || read_interrupted(in_)) continue;
    if (std::ferror(in_) && !interrupt_requested())
      throw RecordError("cannot read " + name_ + ": " + std::strerror(errno));
    interrupted_ = interrupt_requested();
    break;
  }
  if (got == n) return true;
  trailing_ = got;
  return false;
}

// One line without its end, of any length; false at the end of the input.
bool RecordReader::read_line(std::string& line) {
  line.clear();
  if (data_) {
    if (offset_ >= data_->size()) return false;
    const unsigned char* begin = data_->data() + offset_;
    const void* end = std::memchr(begin, '\n', data_->size() - offset_);
    size_t n = end ? static_cast<size_t>(static_cast<const unsigned char*>(end) - begin) : data_->size() - offset_;
    line.assign(reinterpret_cast<const char*>(begin), n);
    offset_ += n + (end ? 1 : 0);
    return true;
  }
  for (;;) {
    int c = std::getc(in_);
    if (c == '\n') return true;
    if (c != EOF) {
      line.push_back(static_cast<char>(c));
      continue;
    }
    if (read_interrupted(in_)) continue;
    if (std::ferror(in_) && !interrupt_requested())
      throw RecordError("cannot read " + name_ + ": " + std::strerror(errno));
    interrupted_ = interrupt_requested();
    return !line.empty() && !interrupted_;
  }
}

namespace {
// Blank lines and lines whose first mark is '#' hold no record.
bool holds_record(const std::string& line) {
  size_t first = line.find_first_not_of(" \t\r");
  return first != std::string::npos && line[first] != '#';
}
}  // namespace

bool RecordReader::next_csv(unsigned char* record) {
  do {
    if (!read_line(text_)) return false;
    ++line_;
  } while (!holds_record(text_));
  std::string where = name_ + ": line " + std::to_string(line_) + ": ";
  if (text_.find('\0') != std::string::npos) throw RecordError(where + "holds a zero byte");
  const char* p = text_.c_str();
  unsigned char* out = record;
  for (const PortInfo& port : layout_.ports) {
    for (int i = 0; i < port.width; ++i) {
      char* end = nullptr;
      double v = std::strtod(p, &end);
      if (end == p) throw RecordError(where + "too few values");
      if (!fits(port.type, v))
        throw RecordError(where + "value out of range for its port: " + std::string(p, static_cast<size_t>(end - p)));
      store(out, port.type, v);
      out += ssDataTypeSize(port.type);
      p = end;
      while (*p == ' ' || *p == '\t') ++p;
      if (*p == ',') ++p;
    }
  }
  while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
  if (*p) throw RecordError(where + "too many values");
  return true;
}

RecordWriter::RecordWriter(std::FILE* out, std::string name, RecordFormat format, RecordLayout layout)
    : out_(out), name_(std::move(name)), format_(format), layout_(std::move(layout)) {}

void RecordWriter::write(const unsigned char* record) {
  std::vector<const void*> ports;
  for (const PortInfo& p : layout_.ports) {
    ports.push_back(record);
    record += p.bytes();
  }
  write(ports);
}

RecordWriter::RecordWriter(std::vector<unsigned char>& data, RecordLayout layout)
    : data_(&data), format_(RecordFormat::raw), layout_(std::move(layout)) {}

void RecordWriter::write(const std::vector<const void*>& ports) {
  if (data_) {
    for (size_t k = 0; k < layout_.ports.size(); ++k) {
      const auto* p = static_cast<const unsigned char*>(ports[k]);
      data_->insert(data_->end(), p, p + layout_.ports[k].bytes());
    }
    return;
  }
  bool ok = true;
  if (format_ == RecordFormat::raw) {
    for (size_t k = 0; k < layout_.ports.size(); ++k) {
      size_t n = layout_.ports[k].bytes();
      ok = ok && std::fwrite(ports[k], 1, n, out_) == n;
    }
  } else {
    std::string line;
    for (size_t k = 0; k < layout_.ports.size(); ++k) {
      const auto* p = static_cast<const unsigned char*>(ports[k]);
      for (int i = 0; i < layout_.ports[k].width; ++i) {
        if (!line.empty()) line.push_back(',');
        line += element_text(layout_.ports[k].type, p, i);
      }
    }
    line.push_back('\n');
    ok = std::fwrite(line.data(), 1, line.size(), out_) == line.size();
  }
  if (!ok) throw RecordError("cannot write " + name_ + ": " + std::strerror(errno));
}

}  // namespace sim
