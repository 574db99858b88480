/*
 * Converts values to csv text and back, keeping a double's bits, and builds and splits csv lines.
 * The write functions put text into the caller's buffer and return its end without a terminating
 * zero; append_double and CsvLine wrap them with a local buffer. parse_double reverses
 * write_double, including NaNs written by their bits. A CsvLine is filled field by field and
 * closed with end(), after which the same object takes the next line.
 */
#include "sim/csv_format.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace sim {

namespace {

constexpr uint64_t kQuietNaN = std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN());
constexpr std::string_view kNaNBitsOpen = "NaN(0x", kNaNBitsClose = ")";

char* copy(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

bool starts_without_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

std::string_view trimmed(std::string_view f) {
  while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
  while (!f.empty() && (f.back() == ' ' || f.back() == '\t' || f.back() == '\r')) f.remove_suffix(1);
  return f;
}

// "NaN(0x7ff4000000000001)": a NaN given by its bits.
std::optional<double> nan_of_bits(std::string_view f) {
  // The digits must be complete and must form a NaN: "NaN(0x10)" is refused because those bits are
  // an ordinary number, "NaN(0x)" because it has no digits.
  if (!starts_without_case(f, kNaNBitsOpen) || !f.ends_with(kNaNBitsClose)) return std::nullopt;
  std::string_view digits = f.substr(kNaNBitsOpen.size(), f.size() - kNaNBitsOpen.size() - kNaNBitsClose.size());
  uint64_t bits = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  double v = std::bit_cast<double>(bits);
  if (!std::isnan(v)) return std::nullopt;
  return v;
}

}  // namespace

// A finite value takes at most 24 characters ("-1.7976931348623157e+308") and a NaN with its bits
// 23, well within kValueTextMax.
char* write_double(char* at, double v) {
  if (std::isnan(v)) {
    uint64_t bits = std::bit_cast<uint64_t>(v);
    // Only this exact pattern may be shortened to "NaN"; another sign or payload must be spelled
    // out to survive.
    if (bits == kQuietNaN) return copy(at, "NaN");
    at = copy(at, kNaNBitsOpen);
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, bits, 16).ptr;
    at = copy(at, std::string_view("0000000000000000", sizeof digits - static_cast<size_t>(end - digits)));
    at = copy(at, std::string_view(digits, static_cast<size_t>(end - digits)));
    return copy(at, kNaNBitsClose);
  }
  if (std::isinf(v)) return copy(at, v > 0 ? "Inf" : "-Inf");
  return std::to_chars(at, at + kValueTextMax, v).ptr;
}

char* write_integer(char* at, long long v) { return std::to_chars(at, at + kValueTextMax, v).ptr; }

// Bytes are copied out rather than read through a cast pointer, as they need not be aligned. A
// type not named here is read as an eight-byte double, so a narrower one needs its own case.
char* write_element(char* at, DTypeId type, const unsigned char* element) {
  switch (type) {
    case SS_UINT8: return write_integer(at, *element);
    case SS_BOOLEAN: return write_integer(at, *element ? 1 : 0);
    case SS_UINT32: { uint32_t v; std::memcpy(&v, element, 4); return write_integer(at, v); }
    case SS_INT32: { int32_t v; std::memcpy(&v, element, 4); return write_integer(at, v); }
    default: { double v; std::memcpy(&v, element, 8); return write_double(at, v); }
  }
}

void append_double(std::string& line, double v) {
  char text[kValueTextMax];
  line.append(text, write_double(text, v));
}

std::optional<double> parse_double(std::string_view field) {
  std::string_view f = trimmed(field);
  // Handled first, because std::from_chars also accepts "nan(...)" but does not promise to keep
  // its bits.
  if (starts_without_case(f, "nan(")) return nan_of_bits(f);
  // from_chars takes no leading plus, so it is removed; "+-5" keeps its plus and is refused below.
  if (f.starts_with('+') && f.size() > 1 && f[1] != '-') f.remove_prefix(1);
  if (f.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  // The number must fill the whole field: "1.5x" stops early and is refused.
  if (end != f.data() + f.size()) return std::nullopt;
  // from_chars leaves v unchanged here, so strtod supplies the limit: "-1e999" gives -Inf. It
  // needs a copy because a view has no terminating zero.
  if (ec == std::errc::result_out_of_range) return std::strtod(std::string(f).c_str(), nullptr);  // to ±Inf or 0
  if (ec != std::errc()) return std::nullopt;
  return v;
}

std::vector<std::string> column_names(const std::vector<PortInfo>& ports) {
  std::vector<std::string> names;
  for (const PortInfo& p : ports) {
    if (p.width == 1) {
      names.push_back(p.name);
      continue;
    }
    for (int i = 1; i <= p.width; ++i) names.push_back(p.name + "_" + std::to_string(i));
  }
  return names;
}

// A width of 2 gives "x_1,x_2", a width of 5 "x_1..x_5".
std::string record_description(const std::vector<PortInfo>& ports) {
  std::string text;
  for (const PortInfo& p : ports) {
    if (!text.empty()) text += ",";
    if (p.width == 1) text += p.name;
    else text += p.name + "_1" + (p.width == 2 ? "," : "..") + p.name + "_" + std::to_string(p.width);
  }
  return text;
}

// The old line is cleared only now, so the text that end() returned stays readable until the next
// field. first_ is tracked apart from the text so that an empty first field still counts: none()
// then integer(3) gives ",3".
void CsvLine::begin_field() {
  if (ended_) line_.clear();
  ended_ = false;
  if (!first_) line_.push_back(',');
  first_ = false;
}

CsvLine& CsvLine::text(std::string_view field) {
  begin_field();
  line_.append(field);
  return *this;
}

CsvLine& CsvLine::integer(long long v) {
  begin_field();
  char text[kValueTextMax];
  line_.append(text, write_integer(text, v));
  return *this;
}

CsvLine& CsvLine::number(double v) {
  begin_field();
  append_double(line_, v);
  return *this;
}

CsvLine& CsvLine::none() {
  begin_field();
  return *this;
}

CsvLine& CsvLine::elements(DTypeId type, const void* data, int count) {
  const auto* p = static_cast<const unsigned char*>(data);
  size_t size = static_cast<size_t>(ssDataTypeSize(type));
  char text[kValueTextMax];
  for (int i = 0; i < count; ++i) {
    begin_field();
    line_.append(text, write_element(text, type, p + size * static_cast<size_t>(i)));
  }
  return *this;
}

// Called twice with no field between, it gives a line with only the newline the second time.
const std::string& CsvLine::end() {
  if (ended_) line_.clear();
  line_.push_back('\n');
  first_ = ended_ = true;
  return line_;
}

// The fields are views into the line's text, which must outlive them. There is one field more than
// there are commas: "a,,b" gives three, and an empty line gives one empty field.
void split_fields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  for (;;) {
    size_t comma = line.find(',');
    fields.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return;
    line.remove_prefix(comma + 1);
  }
}

}  // namespace sim
