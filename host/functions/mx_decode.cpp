// "mxDecode": an encoded struct-array text to the struct array it describes.
//
//   text    "100 " struct
//   struct  S [size] 'name','name',... { {value,value,...},{...},... }
//           no size: 1x1; elements in column order, values in field order
//   value   M[v]            1x1 double
//           M[]             0x0 double
//           MRxC[v v ...]   R-by-C double, column order, space separated
//           T"text"         char row (0x0 when empty); a double quote inside
//                           the text is written twice; no zero byte
//           struct          nested, without the prefix
//           nothing         0x0 double
//   size    RxC, decimal
//
// Numbers are decimal reals (sign, fraction, exponent; also Inf and NaN).
// White space is allowed only inside number lists. Any other text raises a
// MATLAB error that names the fault and its offset; every value built so far
// is freed first.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/functions/host_functions.h"
#include "host/mex/matlab_error.h"

namespace host {

namespace {

struct ArrayDestroyer {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using ArrayPtr = std::unique_ptr<mxArray, ArrayDestroyer>;

constexpr std::string_view kPrefix = "100 ";
constexpr int kMaxDepth = 32;
constexpr uint64_t kMaxDimension = INT32_MAX;
constexpr size_t kMaxNameLength = 63;

struct Cursor {
  std::string_view text;
  size_t pos = 0;
  int depth = 0;
};

struct Size {
  uint64_t rows = 1, cols = 1;
  bool given = false;
};

bool at_end(const Cursor& c) { return c.pos >= c.text.size(); }
bool next_is(const Cursor& c, char ch) { return !at_end(c) && c.text[c.pos] == ch; }
bool next_is_digit(const Cursor& c) { return !at_end(c) && c.text[c.pos] >= '0' && c.text[c.pos] <= '9'; }

std::string found_at(const Cursor& c, size_t offset) {
  if (offset >= c.text.size()) return ", but the text ends there";
  unsigned char ch = static_cast<unsigned char>(c.text[offset]);
  if (ch >= 0x20 && ch < 0x7f) return std::string(", found '") + static_cast<char>(ch) + "'";
  static const char kHex[] = "0123456789abcdef";
  return std::string(", found byte 0x") + kHex[ch >> 4] + kHex[ch & 15];
}

// "<what> at offset <n>."; for an unexpected character, also the character.
[[noreturn]] void fail_at(const Cursor& c, size_t offset, const std::string& what, bool show_found = false) {
  throw MatlabError("mxDecode: " + what + " at offset " + std::to_string(offset) +
                        (show_found ? found_at(c, offset) : std::string()) + ".",
                    "sf:mxDecode:badText");
}
[[noreturn]] void fail(const Cursor& c, const std::string& what) { fail_at(c, c.pos, what); }
[[noreturn]] void fail_found(const Cursor& c, const std::string& what) { fail_at(c, c.pos, what, true); }

std::string counted(uint64_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}
std::string size_words(const Size& s) { return std::to_string(s.rows) + "x" + std::to_string(s.cols); }

void expect(Cursor& c, char ch, const char* what) {
  if (!next_is(c, ch)) fail_found(c, std::string("expected ") + what);
  ++c.pos;
}

uint64_t dimension(Cursor& c) {
  size_t start = c.pos;
  uint64_t v = 0;
  while (next_is_digit(c)) {
    v = v * 10 + static_cast<uint64_t>(c.text[c.pos] - '0');
    if (v > kMaxDimension) fail_at(c, start, "size too large");
    ++c.pos;
  }
  if (c.pos == start) fail_found(c, "expected a dimension of the size");
  return v;
}

// [RxC], present when a digit follows the value letter.
Size optional_size(Cursor& c) {
  Size s;
  if (!next_is_digit(c)) return s;
  s.given = true;
  s.rows = dimension(c);
  expect(c, 'x', "'x' between the dimensions of the size");
  s.cols = dimension(c);
  return s;
}

double number(Cursor& c) {
  size_t start = c.pos;
  while (!at_end(c) && c.text[c.pos] != ' ' && c.text[c.pos] != ']') ++c.pos;
  const char* first = c.text.data() + start;
  const char* last = c.text.data() + c.pos;
  double v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec == std::errc::result_out_of_range) fail_at(c, start, "number out of range");
  if (ec != std::errc() || end != last) fail_at(c, start, "bad number");
  return v;
}

// The numbers of a list "[v v ...]".
std::vector<double> number_list(Cursor& c) {
  expect(c, '[', "'[' to open a number list");
  std::vector<double> values;
  for (;;) {
    while (next_is(c, ' ')) ++c.pos;
    if (at_end(c)) fail(c, "unterminated number list");
    if (next_is(c, ']')) break;
    values.push_back(number(c));
  }
  ++c.pos;
  return values;
}

ArrayPtr double_value(Cursor& c) {
  ++c.pos;  // 'M'
  Size s = optional_size(c);
  size_t start = c.pos;
  std::vector<double> values = number_list(c);
  if (!s.given) {
    if (values.size() > 1) fail_at(c, start, "a number list without a size holds at most one number");
    s.rows = s.cols = values.size();
  } else if (values.size() != s.rows * s.cols) {
    fail_at(c, start, "a " + size_words(s) + " number list holds " + counted(values.size(), "number"));
  }
  ArrayPtr a(mxCreateDoubleMatrix_730(s.rows, s.cols, mxREAL));
  if (!values.empty()) std::copy(values.begin(), values.end(), mxGetPr(a.get()));
  return a;
}

ArrayPtr text_value(Cursor& c) {
  ++c.pos;  // 'T'
  size_t open = c.pos;
  expect(c, '"', "'\"' to open a text");
  std::string text;
  for (;;) {
    if (at_end(c)) fail_at(c, open, "unterminated text");
    char ch = c.text[c.pos];
    if (ch == '\0') fail(c, "a text may not hold a zero byte");
    ++c.pos;
    if (ch != '"') {
      text += ch;
    } else if (next_is(c, '"')) {
      text += '"';
      ++c.pos;
    } else {
      break;
    }
  }
  return ArrayPtr(mxCreateString(text.c_str()));
}

bool is_name_start(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool is_name_char(char ch) { return is_name_start(ch) || (ch >= '0' && ch <= '9') || ch == '_'; }

std::string field_name(Cursor& c) {
  expect(c, '\'', "a field name in single quotes");
  size_t start = c.pos;
  while (!at_end(c) && is_name_char(c.text[c.pos])) ++c.pos;
  std::string name(c.text.substr(start, c.pos - start));
  if (name.empty() || !is_name_start(name[0]) || name.size() > kMaxNameLength) fail_at(c, start, "bad field name");
  expect(c, '\'', "the closing quote of the field name");
  return name;
}

// The names in order; a name given twice is found through a hash set, so
// a list of n names costs time in proportion to n.
std::vector<std::string> field_names(Cursor& c) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (;;) {
    size_t start = c.pos;
    std::string name = field_name(c);
    if (!seen.insert(name).second) fail_at(c, start, "field name '" + name + "' given twice");
    names.push_back(std::move(name));
    if (!next_is(c, ',')) return names;
    ++c.pos;
  }
}

ArrayPtr struct_value(Cursor& c);

ArrayPtr value(Cursor& c) {
  if (at_end(c)) fail(c, "the text ends inside an element");
  switch (c.text[c.pos]) {
    case ',': case '}': return ArrayPtr(mxCreateDoubleMatrix_730(0, 0, mxREAL));
    case 'M': return double_value(c);
    case 'T': return text_value(c);
    case 'S': return struct_value(c);
    default: fail_found(c, "expected a value (M, T, S or nothing)");
  }
}

// One element "{v,v,...}" holding exactly `nfields` values.
std::vector<ArrayPtr> element(Cursor& c, size_t nfields, size_t index) {
  expect(c, '{', "'{' to open an element");
  std::vector<ArrayPtr> values;
  std::string which = "element " + std::to_string(index + 1);
  for (;;) {
    values.push_back(value(c));
    if (next_is(c, '}')) break;
    if (!next_is(c, ',')) fail_found(c, "expected ',' or '}' after a value of " + which);
    if (values.size() == nfields) fail(c, which + " holds more than " + counted(nfields, "value"));
    ++c.pos;
  }
  if (values.size() != nfields)
    fail(c, which + " holds " + counted(values.size(), "value") + " for " + counted(nfields, "field"));
  ++c.pos;
  return values;
}

std::vector<std::vector<ArrayPtr>> elements(Cursor& c, size_t nfields) {
  expect(c, '{', "'{' to open the elements");
  std::vector<std::vector<ArrayPtr>> all;
  if (next_is(c, '}')) {
    ++c.pos;
    return all;
  }
  for (;;) {
    all.push_back(element(c, nfields, all.size()));
    if (next_is(c, '}')) break;
    expect(c, ',', "',' or '}' after an element");
  }
  ++c.pos;
  return all;
}

ArrayPtr build_struct(const Size& s, const std::vector<std::string>& names, std::vector<std::vector<ArrayPtr>>& all) {
  std::vector<const char*> cnames;
  for (const std::string& n : names) cnames.push_back(n.c_str());
  ArrayPtr a(mxCreateStructMatrix_730(s.rows, s.cols, static_cast<int>(cnames.size()), cnames.data()));
  for (size_t e = 0; e < all.size(); ++e) {
    for (size_t f = 0; f < names.size(); ++f) mxSetFieldByNumber_730(a.get(), e, static_cast<int>(f), all[e][f].release());
  }
  return a;
}

ArrayPtr struct_value(Cursor& c) {
  size_t start = c.pos;
  if (++c.depth > kMaxDepth) fail(c, "structs nested too deeply");
  expect(c, 'S', "'S' to open a struct");
  Size s = optional_size(c);
  std::vector<std::string> names = field_names(c);
  std::vector<std::vector<ArrayPtr>> all = elements(c, names.size());
  if (all.size() != s.rows * s.cols)
    fail_at(c, start, "a " + size_words(s) + " struct holds " + counted(all.size(), "element"));
  --c.depth;
  return build_struct(s, names, all);
}

}  // namespace

mxArray* decode_encoded_struct_array(const std::string& text) {
  Cursor c{text};
  for (char ch : kPrefix) {
    if (!next_is(c, ch)) fail_found(c, "expected the prefix \"100 \"");
    ++c.pos;
  }
  ArrayPtr a = struct_value(c);
  if (!at_end(c)) fail_found(c, "unexpected text after the end");
  return a.release();
}

}  // namespace host
