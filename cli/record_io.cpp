/*
 * Reads and writes step records, one per call, as raw bytes or as csv text. PortLayout fixes the
 * order, type and width of the elements in both formats. RecordReader::next() fills a packed
 * buffer, checking each csv number against its port's type before storing it, while write_record()
 * takes one pointer per port.
 */
#include "cli/record_io.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "host/runtime/runtime_state.h"

static_assert(std::endian::native == std::endian::little, "raw records are the host's little-endian bytes");

namespace cli {

// Ports are packed without padding: a uint8 port of width 3 followed by a double port of width 2
// takes 3 + 16 = 19 bytes.
size_t PortLayout::bytes() const {
  size_t n = 0;
  for (const auto& p : ports) n += static_cast<size_t>(p.width) * ssDataTypeSize(p.type);
  return n;
}

RecordReader::RecordReader(std::FILE* in, Format format, PortLayout layout)
    : in_(in), format_(format), layout_(std::move(layout)) {}

namespace {

// Reads exactly n bytes unless the input ends; a Ctrl-C stops the wait.
size_t read_fully(std::FILE* in, unsigned char* p, size_t n, bool& interrupted) {
  size_t got = 0;
  while (got < n) {
    size_t k = std::fread(p + got, 1, n - got, in);
    got += k;
    if (k > 0) continue;
    // A signal other than the user's interrupt also cuts a read short; clearing the error flag
    // lets the loop go on for the missing bytes.
    if (std::ferror(in) && errno == EINTR && !host::user_interrupt_pending()) {
      std::clearerr(in);
      continue;
    }
    if (host::user_interrupt_pending()) interrupted = true;
    break;
  }
  return got;
}

// Copies with memcpy because packed elements may be unaligned. fits() must have accepted v first:
// casting an out-of-range double to an integer type is undefined.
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
  // The range is tested before the cast, which is defined only inside it. For SS_UINT8, 256 fails
  // the range and 3.5 fails because it casts to 3; NaN fails every comparison, so only the default
  // case lets it through.
  switch (type) {
    case SS_UINT8: return v >= 0 && v <= 255 && v == static_cast<int>(v);
    case SS_UINT32: return v >= 0 && v <= 4294967295.0 && v == static_cast<double>(static_cast<uint32_t>(v));
    case SS_INT32: return v >= -2147483648.0 && v <= 2147483647.0 && v == static_cast<double>(static_cast<int32_t>(v));
    case SS_BOOLEAN: return v == 0 || v == 1;
    default: return true;
  }
}

}  // namespace

bool RecordReader::next(std::vector<unsigned char>& record) {
  record.resize(layout_.bytes());
  if (format_ == Format::raw) {
    size_t got = read_fully(in_, record.data(), record.size(), interrupted_);
    if (got == record.size()) return true;
    // Zero when the input ends on a record boundary; with 12-byte records, 30 bytes of input give
    // two records and 6 trailing bytes.
    trailing_ = got;
    return false;
  }
  char line[1 << 16];
  if (!std::fgets(line, sizeof line, in_)) {
    if (host::user_interrupt_pending()) interrupted_ = true;
    return false;
  }
  ++line_;
  const char* p = line;
  unsigned char* out = record.data();
  for (const auto& port : layout_.ports) {
    for (int i = 0; i < port.width; ++i) {
      char* end = nullptr;
      errno = 0;
      double v = std::strtod(p, &end);
      // strtod leaves end at p when it finds no number, as at the end of a short line or on a
      // word.
      if (end == p) throw std::runtime_error("line " + std::to_string(line_) + ": too few values");
      if (!fits(port.type, v)) throw std::runtime_error("line " + std::to_string(line_) + ": value out of range for its port: " + std::string(p, static_cast<size_t>(end - p)));
      store(out, port.type, v);
      out += ssDataTypeSize(port.type);
      p = end;
      while (*p == ' ' || *p == '\t') ++p;
      // The comma is optional and at most one is taken: "1,2" and "1 2" both give two values,
      // while "1,,2" stops with too few at the second.
      if (*p == ',') ++p;
    }
  }
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  if (*p) throw std::runtime_error("line " + std::to_string(line_) + ": too many values");
  return true;
}

void write_record(std::FILE* out, Format format, const PortLayout& layout, const std::vector<const void*>& ports) {
  // Once false, the && chains skip the remaining writes, so errno still belongs to the write that
  // failed when the message is built.
  bool ok = true;
  if (format == Format::raw) {
    for (size_t k = 0; k < layout.ports.size(); ++k) {
      size_t n = static_cast<size_t>(layout.ports[k].width) * ssDataTypeSize(layout.ports[k].type);
      ok = ok && std::fwrite(ports[k], 1, n, out) == n;
    }
  } else {
    // Kept across ports, so a comma also separates the last element of one port from the first of
    // the next.
    bool first = true;
    for (size_t k = 0; k < layout.ports.size(); ++k) {
      const auto* p = static_cast<const unsigned char*>(ports[k]);
      for (int i = 0; i < layout.ports[k].width; ++i) {
        if (!first) ok = ok && std::fputc(',', out) != EOF;
        first = false;
        switch (layout.ports[k].type) {
          case SS_UINT8: ok = ok && std::fprintf(out, "%u", p[i]) > 0; break;
          case SS_UINT32: { uint32_t v; std::memcpy(&v, p + 4 * i, 4); ok = ok && std::fprintf(out, "%u", v) > 0; break; }
          case SS_INT32: { int32_t v; std::memcpy(&v, p + 4 * i, 4); ok = ok && std::fprintf(out, "%d", v) > 0; break; }
          case SS_BOOLEAN: ok = ok && std::fprintf(out, "%d", p[i] ? 1 : 0) > 0; break;
          // 17 significant digits are enough for any double to read back unchanged; 0.1 prints as
          // 0.10000000000000001.
          default: { double v; std::memcpy(&v, p + 8 * i, 8); ok = ok && std::fprintf(out, "%.17g", v) > 0; break; }
        }
      }
    }
    ok = ok && std::fputc('\n', out) != EOF;
  }
  if (!ok) throw std::runtime_error(std::string("cannot write the output: ") + std::strerror(errno));
}

}  // namespace cli
