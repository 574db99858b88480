/*
 * Turns fuzz bytes into a list of owned mxArray arguments, and writes texts and numbers in the
 * same encoding for seeds. read_command_call takes the answer count first, then calls
 * read_argument until the bytes run out or the list is full. read_argument picks a reader by the
 * kind byte, and the struct and cell readers call it again one level deeper. Readers and writers
 * share the ArgKind values and the order of command_words, so changing either gives existing seeds
 * another meaning.
 */
#include "fuzz/command_args.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fuzz {

namespace {

// A call's own arguments are at depth 0, so containers can stand at depths 0, 1 and 2.
constexpr int kMaxDepth = 3;
constexpr int kMaxSide = 4;

// A char row of any 16-bit content.
mxArray* text_of_chars(const std::vector<mxChar>& chars) {
  // The filler only sets the length, one mxChar for each x. The real characters are copied in
  // afterwards, since a zero among them would end a C string early.
  mxArray* a = mxCreateString(std::string(chars.size(), 'x').c_str());
  if (!chars.empty()) std::memcpy(mxGetData(a), chars.data(), chars.size() * sizeof(mxChar));
  return a;
}

mxArray* read_text8(Input& in) {
  std::vector<uint8_t> b = in.bytes(in.byte());
  return text_of_chars(std::vector<mxChar>(b.begin(), b.end()));
}

mxArray* read_text16(Input& in) {
  size_t n = in.u16();
  std::vector<mxChar> chars;
  // The loop also ends with the input: a length of 65535 with ten bytes left gives five
  // characters.
  for (size_t i = 0; i < n && !in.empty(); ++i) chars.push_back(in.u16());
  return text_of_chars(chars);
}

mxArray* read_empty(Input& in) {
  const char* no_fields[] = {nullptr};
  switch (in.byte() % 6) {
    case 0: return mxCreateDoubleMatrix_730(0, 0, mxREAL);
    case 1: return mxCreateDoubleMatrix_730(1, 0, mxREAL);
    case 2: return mxCreateString("");
    case 3: return mxCreateStructMatrix_730(0, 0, 0, no_fields);
    case 4: return mxCreateCellMatrix_700(0, 0);
    default: return mxCreateNumericMatrix_730(0, 3, mxUINT8_CLASS, mxREAL);
  }
}

mxArray* read_matrix(Input& in) {
  static const mxClassID kClasses[] = {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxUINT8_CLASS,
                                       mxINT32_CLASS,  mxLOGICAL_CLASS, mxCHAR_CLASS};
  mxClassID cls = kClasses[in.byte() % 6];
  mwSize rows = in.byte() % (kMaxSide + 1), cols = in.byte() % (kMaxSide + 1);
  mxArray* a = nullptr;
  if (cls == mxCHAR_CLASS) {
    // Every row text has cols blanks, so the char array already has its full size when the data
    // overwrites it.
    std::vector<std::string> row_texts(rows, std::string(cols, ' '));
    std::vector<const char*> p;
    for (auto& r : row_texts) p.push_back(r.c_str());
    a = mxCreateCharMatrixFromStrings(rows, p.data());
  } else {
    a = mxCreateNumericMatrix_730(rows, cols, cls, mxREAL);
  }
  // The size in bytes comes from the array itself: 2x3 of int32 gives 24. The copy below reads n
  // bytes, so in.bytes must return that many even when the input is nearly used up.
  size_t n = mxGetNumberOfElements(a) * mxGetElementSize(a);
  std::vector<uint8_t> data = in.bytes(n);
  if (n) std::memcpy(mxGetData(a), data.data(), n);
  return a;
}

mxArray* read_argument(Input& in, int depth);

mxArray* read_struct(Input& in, int depth) {
  mwSize rows = in.byte() % 3, cols = in.byte() % 3;
  int nfields = in.byte() % 3;
  std::vector<std::string> names;
  for (int f = 0; f < nfields; ++f) {
    std::string name = "f" + std::to_string(in.byte() % 4);
    // Name bytes 1 and 5 both give f1, which is kept once, so the struct then has one field and
    // reads one value per element. All names are read before the first value.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::vector<const char*> p;
  for (auto& n : names) p.push_back(n.c_str());
  mxArray* s = mxCreateStructMatrix_730(rows, cols, static_cast<int>(p.size()), p.data());
  for (mwIndex e = 0; e < rows * cols; ++e) {
    for (int f = 0; f < static_cast<int>(p.size()); ++f) mxSetFieldByNumber_730(s, e, f, read_argument(in, depth + 1));
  }
  return s;
}

mxArray* read_cell(Input& in, int depth) {
  mwSize rows = in.byte() % 3, cols = in.byte() % 3;
  mxArray* c = mxCreateCellMatrix_700(rows, cols);
  for (mwIndex e = 0; e < rows * cols; ++e) mxSetCell_700(c, e, read_argument(in, depth + 1));
  return c;
}

mxArray* read_argument(Input& in, int depth) {
  auto kind = static_cast<ArgKind>(in.byte() % kArgKinds);
  // This bounds the recursion: kind 8, a struct, at depth 3 becomes a small number, and the next
  // byte is its value.
  if (depth >= kMaxDepth && (kind == ArgKind::structure || kind == ArgKind::cell)) kind = ArgKind::small;
  switch (kind) {
    case ArgKind::word: return mxCreateString(command_words()[in.byte() % command_words().size()].c_str());
    case ArgKind::text8: return read_text8(in);
    case ArgKind::text16: return read_text16(in);
    case ArgKind::small: return mxCreateDoubleScalar(static_cast<int8_t>(in.byte()));
    case ArgKind::raw_double: return mxCreateDoubleScalar(in.raw_double());
    case ArgKind::special: return mxCreateDoubleScalar(special_double(in.byte()));
    case ArgKind::empty: return read_empty(in);
    case ArgKind::matrix: return read_matrix(in);
    case ArgKind::structure: return read_struct(in, depth);
    case ArgKind::cell: return read_cell(in, depth);
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string>& command_words() {
  // The position is what a seed stores, in one byte: a word put in the middle shifts the ones
  // after it, and index 256 would no longer fit.
  static const std::vector<std::string> words = {
      "sf_debug_api",     "get_testpoint_info", "sf_get_check_sum", "sf_mex_unlock",
      "get_autoinheritance_info", "get_eml_resolved_functions_info",
      "machine",          "exportedFcn",        "makefile",         "chart",
      "target",           "library",            "Brimlow",          "Marrowfield",
      "machines",         "charts",             "coverage",         "reports",
      "clear_coverage",   "clear_reports",
  };
  return words;
}

CommandCall::~CommandCall() {
  for (mxArray* a : args) mxDestroyArray(a);
}

void read_command_call(Input& in, CommandCall& call) {
  call.nlhs = in.byte() % (kMaxNlhs + 1);
  while (!in.empty() && call.args.size() < static_cast<size_t>(kMaxArguments)) call.args.push_back(read_argument(in, 0));
}

void write_text(Output& out, const std::string& text) {
  const auto& words = command_words();
  auto it = std::find(words.begin(), words.end(), text);
  if (it != words.end()) {
    out.byte(static_cast<uint8_t>(ArgKind::word));
    out.byte(static_cast<uint8_t>(it - words.begin()));
    return;
  }
  out.byte(static_cast<uint8_t>(ArgKind::text8));
  // Length and body are cut alike at 255, the most the length byte can hold.
  out.byte(static_cast<uint8_t>(std::min<size_t>(text.size(), 255)));
  out.bytes(text.data(), std::min<size_t>(text.size(), 255));
}

void write_number(Output& out, double v) {
  // NaN and the infinities fail these comparisons and go out as raw doubles, as do 128 and 0.5; -3
  // goes out as the byte 253.
  if (v >= -128 && v <= 127 && v == std::trunc(v)) {
    out.byte(static_cast<uint8_t>(ArgKind::small));
    out.byte(static_cast<uint8_t>(static_cast<int8_t>(v)));
    return;
  }
  out.byte(static_cast<uint8_t>(ArgKind::raw_double));
  out.raw_double(v);
}

}  // namespace fuzz
