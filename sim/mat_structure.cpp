#include "sim/mat_structure.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sim {

namespace {

constexpr size_t kHeaderBytes = 128;  // text, subsystem offset, version, endian mark
constexpr size_t kTagBytes = 8;
constexpr uint16_t kLevel5 = 0x0100;
constexpr int kDeepest = 16;  // arrays within arrays; a snapshot nests five deep

// Data types of elements.
enum : uint32_t {
  miINT8 = 1, miUINT8 = 2, miINT16 = 3, miUINT16 = 4, miINT32 = 5, miUINT32 = 6, miSINGLE = 7,
  miDOUBLE = 9, miINT64 = 12, miUINT64 = 13, miMATRIX = 14, miCOMPRESSED = 15, miUTF8 = 16, miUTF16 = 17,
};
// Array classes in an array's flags.
enum : uint32_t { kCell = 1, kStruct = 2, kChar = 4, kFirstNumeric = 6, kLastNumeric = 15 };
constexpr uint32_t kClassMask = 0xff, kComplexFlag = 0x800;

// Bytes per element of a numeric data type; 0 for any other type.
size_t number_bytes(uint32_t type) {
  switch (type) {
    case miINT8: case miUINT8: return 1;
    case miINT16: case miUINT16: return 2;
    case miINT32: case miUINT32: case miSINGLE: return 4;
    case miDOUBLE: case miINT64: case miUINT64: return 8;
    default: return 0;
  }
}

// Bytes per character of a char array's data type (UTF-8 only as one byte
// a character); 0 for a type that holds no characters.
size_t char_bytes(uint32_t type) {
  switch (type) {
    case miINT8: case miUINT8: case miUTF8: return 1;
    case miUINT16: case miUTF16: return 2;
    default: return 0;
  }
}

size_t padded(size_t n) { return (n + 7) / 8 * 8; }

bool printable(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

[[noreturn]] void damaged(const std::string& what) { throw MatStructureError("damaged: " + what); }

// A data element's tag: its type and where its data lies.
struct Tag {
  uint32_t type = 0;
  size_t data = 0, end = 0;  // the data's first byte and one past its last
  size_t next = 0;           // where the next element starts, after the padding
};

// An array as the walk sees it: how messages name it, and its own name
// for the arrays it holds.
struct ArrayName {
  std::string label;  // "element 'values{2}'"
  std::string path;   // "values{2}"; empty for a variable
};

class Walk {
 public:
  Walk(const unsigned char* bytes, size_t size) : b_(bytes), size_(size) {}
  void file();

 private:
  uint32_t word(size_t at) const;
  void header();
  void need(size_t to, const std::string& label, size_t end) const;
  Tag tag(size_t at, size_t end, const std::string& label) const;
  Tag part(size_t at, const Tag& array, const std::string& label, uint32_t type, const char* what) const;
  void array(const Tag& m, ArrayName name, int depth);
  size_t count_of(const Tag& dims, const std::string& label) const;
  size_t numbers(size_t at, const Tag& m, const std::string& label, size_t count, uint32_t cls) const;
  size_t cells(size_t at, const Tag& m, const ArrayName& name, size_t count, int depth);
  size_t fields(size_t at, const Tag& m, const ArrayName& name, size_t count, int depth);
  std::vector<std::string> field_names(const Tag& names, size_t length, const std::string& label) const;
  size_t child(size_t at, const Tag& m, const ArrayName& parent, ArrayName name, int depth);
  void room(size_t parts, size_t at, const Tag& m, const std::string& label) const;

  const unsigned char* b_;
  size_t size_;
};

uint32_t Walk::word(size_t at) const {
  uint32_t w;
  std::memcpy(&w, b_ + at, sizeof w);
  return w;
}

// Bytes up to `to` of the element that ends at `end` must be in the file.
void Walk::need(size_t to, const std::string& label, size_t end) const {
  if (to <= size_) return;
  throw MatStructureError("cut short at byte " + std::to_string(size_) + ": " + label + " needs " +
                          std::to_string(end - size_) + " more bytes");
}

// The tag at `at` of a part of the element that `label` names, whose data
// ends at `end`.
Tag Walk::tag(size_t at, size_t end, const std::string& label) const {
  if (at + kTagBytes > end) damaged(label + " ends inside the tag of one of its parts");
  need(at + kTagBytes, label, end);
  Tag t;
  uint32_t first = word(at);
  if (first >> 16) {  // a small element: type and size in one word, at most four bytes of data after it
    t.type = first & 0xffff;
    t.data = at + 4;
    t.end = t.data + (first >> 16);
    t.next = at + kTagBytes;
    if (t.end > t.next) damaged(label + " has a part of " + std::to_string(first >> 16) + " bytes in a 4-byte slot");
    return t;
  }
  t.type = first;
  t.data = at + kTagBytes;
  t.end = t.data + word(at + 4);
  if (t.end > end) damaged("a part of " + label + " runs " + std::to_string(t.end - end) + " bytes past its end");
  t.next = std::min(t.data + padded(t.end - t.data), end);
  return t;
}

// A part of an array that must be of one type, whole in the file.
Tag Walk::part(size_t at, const Tag& array, const std::string& label, uint32_t type, const char* what) const {
  Tag t = tag(at, array.end, label);
  if (t.type != type) damaged(label + " has no " + what + " where they belong");
  need(t.end, label, array.end);
  return t;
}

void Walk::header() {
  if (size_ < kHeaderBytes)
    throw MatStructureError("cut short at byte " + std::to_string(size_) + ": the header needs " +
                            std::to_string(kHeaderBytes - size_) + " more bytes");
  const unsigned char* mark = b_ + kHeaderBytes - 2;
  if (mark[0] == 'M' && mark[1] == 'I')
    throw MatStructureError("a MAT-file in big-endian byte order, which is not read here");
  if (mark[0] != 'I' || mark[1] != 'M') damaged("not a MAT-file (level 5): its header does not end in the mark 'IM'");
  uint16_t version;
  std::memcpy(&version, b_ + kHeaderBytes - 4, sizeof version);
  if (version != kLevel5) damaged("the header gives MAT-file version " + std::to_string(version) + ", not level 5");
}

void Walk::file() {
  header();
  for (size_t at = kHeaderBytes; at < size_;) {
    std::string label = "the element at byte " + std::to_string(at);
    if (size_ - at < kTagBytes)
      throw MatStructureError("cut short at byte " + std::to_string(size_) + ": " + label + " needs " +
                              std::to_string(kTagBytes - (size_ - at)) + " more bytes");
    Tag t;
    t.type = word(at);
    t.data = at + kTagBytes;
    t.end = t.data + word(at + 4);
    t.next = t.data + padded(t.end - t.data);
    if (t.type == miCOMPRESSED) damaged(label + " is compressed; a snapshot file is written without compression");
    if (t.type != miMATRIX) damaged(label + " is of type " + std::to_string(t.type) + ", not an array");
    array(t, {label, ""}, 0);
    at = t.next;
  }
}

// The number of elements the dimensions give, refused when it overflows or
// exceeds what the file's bytes could hold; any zero dimension gives none.
size_t Walk::count_of(const Tag& dims, const std::string& label) const {
  std::string size_text;
  bool empty = false;
  for (size_t at = dims.data; at < dims.end; at += 4) {
    int32_t d = static_cast<int32_t>(word(at));
    size_text += (size_text.empty() ? "" : "x") + std::to_string(d);
    empty = empty || d == 0;
  }
  size_t count = 1;
  for (size_t at = dims.data; at < dims.end; at += 4) {
    int32_t d = static_cast<int32_t>(word(at));
    if (d < 0) damaged(label + " has a negative dimension (" + size_text + ")");
    if (!empty && (__builtin_mul_overflow(count, static_cast<size_t>(d), &count) || count > size_))
      damaged(label + " declares " + size_text + " elements, more than the file has bytes");
  }
  return empty ? 0 : count;
}

void Walk::array(const Tag& m, ArrayName name, int depth) {
  if (depth > kDeepest) damaged(name.label + " nests arrays more than " + std::to_string(kDeepest) + " deep");
  if (m.end == m.data) return;  // an empty array
  Tag flags = part(m.data, m, name.label, miUINT32, "array flags");
  if (flags.end - flags.data != 8) damaged(name.label + " has array flags of " + std::to_string(flags.end - flags.data) + " bytes");
  uint32_t cls = word(flags.data) & kClassMask;
  bool complex = word(flags.data) & kComplexFlag;
  Tag dims = part(flags.next, m, name.label, miINT32, "dimensions");
  if ((dims.end - dims.data) % 4 || dims.end - dims.data < 8) damaged(name.label + " has fewer than two dimensions");
  size_t count = count_of(dims, name.label);
  Tag own_name = part(dims.next, m, name.label, miINT8, "name");
  std::string own(reinterpret_cast<const char*>(b_ + own_name.data), own_name.end - own_name.data);
  if (depth == 0 && printable(own)) name.label = "element '" + own + "'";
  if (complex) damaged(name.label + " is complex; the values of a snapshot file are real");
  size_t at = own_name.next;
  if (cls == kCell) at = cells(at, m, name, count, depth);
  else if (cls == kStruct) at = fields(at, m, name, count, depth);
  else if (cls == kChar || (cls >= kFirstNumeric && cls <= kLastNumeric)) at = numbers(at, m, name.label, count, cls);
  else damaged(name.label + " is of array class " + std::to_string(cls) + ", which a snapshot file does not hold");
  if (m.end - at >= kTagBytes) damaged(name.label + " holds " + std::to_string(m.end - at) + " bytes after its last part");
  need(m.end, name.label, m.end);
}

// The data of a char or numeric array: exactly its elements.
size_t Walk::numbers(size_t at, const Tag& m, const std::string& label, size_t count, uint32_t cls) const {
  if (count == 0 && at == m.end) return at;  // an empty array may leave its data out
  Tag data = tag(at, m.end, label);
  size_t unit = cls == kChar ? char_bytes(data.type) : number_bytes(data.type);
  if (unit == 0) damaged(label + " holds data of type " + std::to_string(data.type) + ", which is not " +
                         (cls == kChar ? "characters" : "numbers"));
  if (data.end - data.data != count * unit)
    damaged(label + " holds " + std::to_string(data.end - data.data) + " bytes of data for " + std::to_string(count) +
            " elements of " + std::to_string(unit) + " bytes");
  need(data.end, label, m.end);
  return data.next;
}

// Each of `parts` arrays needs at least a tag.
void Walk::room(size_t parts, size_t at, const Tag& m, const std::string& label) const {
  if (parts > (m.end - at) / kTagBytes)
    damaged(label + " declares " + std::to_string(parts) + " arrays inside it but has room for " +
            std::to_string((m.end - at) / kTagBytes));
}

size_t Walk::child(size_t at, const Tag& m, const ArrayName& parent, ArrayName name, int depth) {
  Tag t = tag(at, m.end, parent.label);
  if (t.type != miMATRIX) damaged(name.label + " is not an array");
  array(t, std::move(name), depth + 1);
  return t.next;
}

size_t Walk::cells(size_t at, const Tag& m, const ArrayName& name, size_t count, int depth) {
  room(count, at, m, name.label);
  for (size_t k = 1; k <= count; ++k) {
    std::string path = name.path + "{" + std::to_string(k) + "}";
    at = child(at, m, name, {"element '" + path + "'", path}, depth);
  }
  return at;
}

std::vector<std::string> Walk::field_names(const Tag& names, size_t length, const std::string& label) const {
  std::vector<std::string> fields;
  for (size_t at = names.data; at < names.end; at += length) {
    const void* end = std::memchr(b_ + at, 0, length);
    if (!end) damaged(label + " has a field name that does not end within its " + std::to_string(length) + " bytes");
    fields.emplace_back(reinterpret_cast<const char*>(b_ + at), static_cast<const unsigned char*>(end) - (b_ + at));
  }
  return fields;
}

size_t Walk::fields(size_t at, const Tag& m, const ArrayName& name, size_t count, int depth) {
  Tag length = part(at, m, name.label, miINT32, "field name length");
  int32_t each = length.end - length.data == 4 ? static_cast<int32_t>(word(length.data)) : 0;
  if (each <= 0) damaged(name.label + " has no field name length");
  Tag names = part(length.next, m, name.label, miINT8, "field names");
  if ((names.end - names.data) % static_cast<size_t>(each))
    damaged(name.label + " has field names of " + std::to_string(names.end - names.data) +
            " bytes, not a whole number of " + std::to_string(each));
  std::vector<std::string> fields = field_names(names, static_cast<size_t>(each), name.label);
  size_t parts = 0;
  if (__builtin_mul_overflow(count, fields.size(), &parts)) damaged(name.label + " declares too many fields");
  room(parts, names.next, m, name.label);
  at = names.next;
  for (size_t i = 1; i <= count; ++i) {
    std::string prefix = name.path.empty() ? "" : name.path + (count > 1 ? "(" + std::to_string(i) + ")" : "") + ".";
    for (const std::string& f : fields) at = child(at, m, name, {"element '" + prefix + f + "'", prefix + f}, depth);
  }
  return at;
}

}  // namespace

void check_mat_structure(const unsigned char* bytes, size_t size) { Walk(bytes, size).file(); }

}  // namespace sim
