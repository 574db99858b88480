#include "host/arrays/text_encoding.h"

#include <cstring>

namespace host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kSurrogateFirst = 0xD800, kLowSurrogateFirst = 0xDC00, kSurrogateLast = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The range a sequence's second byte must lie in, given its first byte
// (0 when the first byte starts no sequence): this excludes overlong forms,
// surrogates and code points past U+10FFFF.
void second_byte_range(unsigned char first, unsigned char& low, unsigned char& high) {
  low = 0x80;
  high = 0xBF;
  if (first == 0xE0) low = 0xA0;
  else if (first == 0xED) high = 0x9F;
  else if (first == 0xF0) low = 0x90;
  else if (first == 0xF4) high = 0x8F;
}

int sequence_length(unsigned char first) {
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) return 3;
  if (first >= 0xF0 && first <= 0xF4) return 4;
  return 0;
}

// Decodes one character at p (before end) into `c`; gives the bytes used.
// An ill-formed sequence gives U+FFFD and the length of its valid start.
size_t decode(const unsigned char* p, const unsigned char* end, char32_t& c) {
  int n = sequence_length(p[0]);
  c = kReplacement;
  if (n == 0) return 1;
  if (n == 1) {
    c = p[0];
    return 1;
  }
  unsigned char low, high;
  second_byte_range(p[0], low, high);
  char32_t value = p[0] & (0x7F >> n);
  for (int k = 1; k < n; ++k) {
    bool fits = p + k < end && (k == 1 ? p[k] >= low && p[k] <= high : continuation(p[k]));
    if (!fits) return static_cast<size_t>(k);
    value = (value << 6) | (p[k] & 0x3F);
  }
  c = value;
  return static_cast<size_t>(n);
}

mxChar unit_at(const void* units, size_t i) {
  mxChar u;
  std::memcpy(&u, static_cast<const unsigned char*>(units) + i * sizeof u, sizeof u);
  return u;
}

// The code point at unit i and the units it takes.
size_t code_point_at(const void* units, size_t count, size_t i, char32_t& c) {
  char32_t u = unit_at(units, i);
  c = u;
  if (u < kSurrogateFirst || u > kSurrogateLast) return 1;
  c = kReplacement;
  if (u >= kLowSurrogateFirst || i + 1 >= count) return 1;
  char32_t next = unit_at(units, i + 1);
  if (next < kLowSurrogateFirst || next > kSurrogateLast) return 1;
  c = kFirstSupplementary + ((u - kSurrogateFirst) << 10) + (next - kLowSurrogateFirst);
  return 2;
}

size_t encode(char32_t c, char out[4]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  size_t n = c < kFirstSupplementary ? 3 : 4;
  out[0] = static_cast<char>(n == 3 ? 0xE0 | (c >> 12) : 0xF0 | (c >> 18));
  for (size_t k = 1; k < n; ++k) out[k] = static_cast<char>(0x80 | ((c >> (6 * (n - 1 - k))) & 0x3F));
  return n;
}

}  // namespace

std::vector<mxChar> utf16_units(const char* text, size_t length) {
  std::vector<mxChar> units;
  units.reserve(length);
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    char32_t c;
    p += decode(p, end, c);
    if (c < kFirstSupplementary) {
      units.push_back(static_cast<mxChar>(c));
    } else {
      units.push_back(static_cast<mxChar>(kSurrogateFirst + ((c - kFirstSupplementary) >> 10)));
      units.push_back(static_cast<mxChar>(kLowSurrogateFirst + ((c - kFirstSupplementary) & 0x3FF)));
    }
  }
  return units;
}

bool write_utf8(const void* units, size_t count, char* buffer, size_t size) {
  size_t used = 0, i = 0;
  while (i < count) {
    char32_t c;
    size_t taken = code_point_at(units, count, i, c);
    char bytes[4];
    size_t n = encode(c, bytes);
    if (used + n > size - 1) break;
    std::memcpy(buffer + used, bytes, n);
    used += n;
    i += taken;
  }
  buffer[used] = '\0';
  return i == count;
}

std::string utf8_text_of(const mxArray* a) {
  if (!a || !mxIsChar(a)) return {};
  // A code unit takes at most three bytes in UTF-8 (a pair of units, four).
  std::string text(3 * mxGetNumberOfElements(a) + 1, '\0');
  mxGetString_730(a, text.data(), text.size());
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace host
