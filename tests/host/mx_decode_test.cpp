// The encoded struct-array decoder ("sf" "mxDecode") and the run-time's
// struct array decoding that joins several texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/arrays/host_inspect.h"
#include "host/functions/host_functions.h"
#include "host/mex/matlab_error.h"
#include "sf_runtime.h"
#include "tests/support/command_call.h"

namespace {

using testing_support::field_names;
using testing_support::text_of;

// Lets a unique_ptr release values through the host, so a test that stops early at a failed
// assertion still leaves no live value.
struct Destroy {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using Owned = std::unique_ptr<mxArray, Destroy>;

// Takes ownership of the decoded array at once. When the decoder throws there is no result to own,
// and whatever it had built by then must already be gone.
Owned decode(const std::string& text) { return Owned(host::decode_encoded_struct_array(text)); }

// Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper and not the
// test that called it, so the caller carries on.
void expect_struct(const mxArray* a, size_t rows, size_t cols, const std::vector<std::string>& fields) {
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(mxIsStruct(a));
  EXPECT_EQ(mxGetNumberOfDimensions(a), 2u);
  EXPECT_EQ(mxGetM(a), rows);
  EXPECT_EQ(mxGetN(a), cols);
  EXPECT_EQ(field_names(a), fields);
}

// Compares in storage order, which is by columns. The text M2x2[1 2 3 4] is expected as 1, 2, 3, 4
// in memory, so 1 and 2 form the first column.
void expect_doubles(const mxArray* a, size_t rows, size_t cols, const std::vector<double>& values) {
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(mxGetClassID(a), mxDOUBLE_CLASS);
  ASSERT_EQ(mxGetM(a), rows);
  ASSERT_EQ(mxGetN(a), cols);
  ASSERT_EQ(values.size(), rows * cols);
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(mxGetPr(a)[i], values[i]) << "element " << i;
}

// An omitted value and M[] both decode to this, a 0x0 double array.
void expect_empty(const mxArray* a) { expect_doubles(a, 0, 0, {}); }

// Empty text is expected as a 0x0 char array and not 1x0; other text is a single row.
void expect_text(const mxArray* a, const std::string& text) {
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(mxIsChar(a));
  EXPECT_EQ(mxGetM(a), text.empty() ? 0u : 1u);
  EXPECT_EQ(mxGetN(a), text.size());
  EXPECT_EQ(text_of(a), text);
}

// The result belongs to the struct, so it must not be destroyed or used after the struct is gone.
const mxArray* field(const mxArray* s, size_t e, const char* name) { return mxGetField_700(s, e, name); }

// Goes into a text right after the size header. The list below has to keep the same names in the
// same order, as the decoded field order is compared with it.
const char kWorkVectorFields[] =
    "'type','isSigned','wordLength','bias','slope','exponent','isComplex','size'";
const std::vector<std::string> kWorkVectorFieldList = {"type",  "isSigned", "wordLength", "bias",
                                                       "slope", "exponent", "isComplex",  "size"};

class DecodeTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(host_live_arrays(), live_before_); }
  // Initialised when the fixture is built, before the test body runs. TearDown compares after the
  // body has returned, when its local owners have released their arrays.
  size_t live_before_ = host_live_arrays();
};

TEST_F(DecodeTest, TestPointTextsGiveVarNameAndPath) {
  for (const char* name : {"is_active_c5_Brimlow", "is_active_c6_Brimlow", "is_active_c7_Brimlow",
                           "is_active_c2_Marrowfield"}) {
    SCOPED_TRACE(name);
    std::string n = name;
    // With no size after the S the header stands for a 1x1 struct, so a single element in braces
    // follows.
    Owned s = decode("100 S'varName','path'{{T\"" + n + "\",T\"" + n + "\"}}");
    expect_struct(s.get(), 1, 1, {"varName", "path"});
    expect_text(field(s.get(), 0, "varName"), n);
    expect_text(field(s.get(), 0, "path"), n);
  }
}

TEST_F(DecodeTest, WorkVectorListOfChartFive) {
  // The six commas after the type enclose five omitted values, isSigned to exponent. M[0] then
  // lands in isComplex and M[] in size, which makes eight values for eight fields.
  Owned s = decode(std::string("100 S1x4") + kWorkVectorFields +
                   "{{T\"int32\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},{T\"boolean\",,,,,,M[0],M[]},"
                   "{T\"uint8\",,,,,,M[0],M[]}}");
  expect_struct(s.get(), 1, 4, kWorkVectorFieldList);
  const char* types[] = {"int32", "boolean", "boolean", "uint8"};
  for (size_t e = 0; e < 4; ++e) {
    SCOPED_TRACE(e);
    expect_text(field(s.get(), e, "type"), types[e]);
    for (const char* unset : {"isSigned", "wordLength", "bias", "slope", "exponent"}) expect_empty(field(s.get(), e, unset));
    expect_doubles(field(s.get(), e, "isComplex"), 1, 1, {0});
    expect_empty(field(s.get(), e, "size"));
  }
}

TEST_F(DecodeTest, DescriptionOfChartFiveWithTrailingEmptyValues) {
  // The comma before each closing brace counts: it introduces a fourth value that is left out, so
  // auxInfo exists and is empty. Without the comma the element would hold three values for four
  // fields and be refused.
  Owned s = decode(
      "100 S1x2'type','srcId','name','auxInfo'{{M[1],M[5],T\"frameOut\",},{M[8],M[0],T\"is_active_c5_Brimlow\",}}");
  expect_struct(s.get(), 1, 2, {"type", "srcId", "name", "auxInfo"});
  expect_doubles(field(s.get(), 0, "type"), 1, 1, {1});
  expect_doubles(field(s.get(), 0, "srcId"), 1, 1, {5});
  expect_text(field(s.get(), 0, "name"), "frameOut");
  expect_empty(field(s.get(), 0, "auxInfo"));
  expect_doubles(field(s.get(), 1, "type"), 1, 1, {8});
  expect_doubles(field(s.get(), 1, "srcId"), 1, 1, {0});
  expect_text(field(s.get(), 1, "name"), "is_active_c5_Brimlow");
  expect_empty(field(s.get(), 1, "auxInfo"));
}

TEST_F(DecodeTest, NestedAuxInfoWithAndWithoutLibraryPath) {
  const std::string path = "C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand.m";
  // A value can itself be a struct with a header of its own. The two elements carry nested structs
  // with different fields, which is allowed because each is a separate value of auxInfo.
  Owned s = decode("100 S1x2'type','srcId','name','auxInfo'{{M[4],M[0],T\"buffer\",S'l','i'{{M1x2[358 364],M[0]}}},"
                   "{M[4],M[0],T\"method\",S'l','i','p'{{M1x2[512 518],M[1],T\"" + path + "\"}}}}");
  expect_struct(s.get(), 1, 2, {"type", "srcId", "name", "auxInfo"});
  const mxArray* own = field(s.get(), 0, "auxInfo");
  expect_struct(own, 1, 1, {"l", "i"});
  expect_doubles(field(own, 0, "l"), 1, 2, {358, 364});
  expect_doubles(field(own, 0, "i"), 1, 1, {0});
  const mxArray* library = field(s.get(), 1, "auxInfo");
  expect_struct(library, 1, 1, {"l", "i", "p"});
  expect_doubles(field(library, 0, "l"), 1, 2, {512, 518});
  expect_doubles(field(library, 0, "i"), 1, 1, {1});
  expect_text(field(library, 0, "p"), path);
}

TEST_F(DecodeTest, TenElementHeader) {
  std::string text = std::string("100 S1x10") + kWorkVectorFields + "{";
  // The sizes run from 1 to 10, so an element that is lost or out of place shows up as a wrong
  // number. The header's 10 also covers a count of two digits.
  for (int e = 0; e < 10; ++e) text += std::string(e ? "," : "") + "{T\"uint8\",,,,,,M[0],M[" + std::to_string(e + 1) + "]}";
  Owned s = decode(text + "}");
  expect_struct(s.get(), 1, 10, kWorkVectorFieldList);
  for (size_t e = 0; e < 10; ++e) expect_doubles(field(s.get(), e, "size"), 1, 1, {double(e + 1)});
}

TEST_F(DecodeTest, ValueForms) {
  struct Case {
    const char* value;
    size_t rows, cols;
    std::vector<double> numbers;
  };
  const Case cases[] = {
      {"M[-2.5e3]", 1, 1, {-2500}},  {"M[0.125]", 1, 1, {0.125}},     {"M[1E-3]", 1, 1, {0.001}},
      {"M[-0]", 1, 1, {-0.0}},       {"M[Inf]", 1, 1, {INFINITY}},    {"M[-Inf]", 1, 1, {-INFINITY}},
      {"M2x2[1 2 3 4]", 2, 2, {1, 2, 3, 4}}, {"M1x3[ 7  8 9 ]", 1, 3, {7, 8, 9}},
      {"M0x1[]", 0, 1, {}},          {"M[]", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Owned s = decode(std::string("100 S'v'{{") + c.value + "}}");
    expect_doubles(field(s.get(), 0, "v"), c.rows, c.cols, c.numbers);
  }
  // Checked apart from the table because NaN compares unequal to itself, so expect_doubles could
  // not confirm it.
  Owned nan = decode("100 S'v'{{M[NaN]}}");
  EXPECT_TRUE(std::isnan(mxGetScalar(field(nan.get(), 0, "v"))));
}

TEST_F(DecodeTest, TextsWithDoubledQuoteAndEmptyText) {
  // Inside a text a doubled quote stands for one quote. The third value, four quotes in a row, is
  // an opening quote, one doubled quote and a closing quote, and gives a text of one character.
  Owned s = decode("100 S'a','b','c'{{T\"say \"\"hi\"\"\",T\"\",T\"\"\"\"}}");
  expect_text(field(s.get(), 0, "a"), "say \"hi\"");
  expect_text(field(s.get(), 0, "b"), "");
  expect_text(field(s.get(), 0, "c"), "\"");
}

TEST_F(DecodeTest, StructOfNoElements) {
  // The explicit 0x0 is what makes the empty braces valid, and the field name survives without
  // elements. Without a size the header means 1x1, and the table of malformed texts refuses that
  // with empty braces.
  Owned s = decode("100 S0x0'a'{}");
  expect_struct(s.get(), 0, 0, {"a"});
}

struct Malformed {
  std::string text;
  // Counted in bytes from zero over the whole text, prefix included: in "100 X'a'{{M[1]}}" the X
  // is at 4.
  size_t offset;
  const char* says;
};

// The offset that an error text names, or npos.
size_t offset_in(const std::string& text) {
  const std::string key = "at offset ";
  size_t at = text.find(key);
  // A message without an offset gives npos, which equals no offset in the table, so the case
  // fails.
  if (at == std::string::npos) return std::string::npos;
  return std::stoul(text.substr(at + key.size()));
}

// Wraps the number 1 in the given count of one-field structs. Each level opens with six
// characters, so the struct at level k, counted from 0, starts at offset 4 + 6k. For depth 33 the
// innermost starts at 4 + 32 * 6 = 196, the offset the table expects.
std::string nested(int depth) {
  std::string s = "100 ";
  for (int i = 0; i < depth; ++i) s += "S'a'{{";
  s += "M[1]";
  for (int i = 0; i < depth; ++i) s += "}}";
  return s;
}

TEST_F(DecodeTest, MalformedTextsRaiseNamingTheFaultAndOffset) {
  // The offset is where the fault is reported, which is not the end of the text in each case. A
  // wrong element count points back to the S at 4, a missing brace points to the text's length,
  // and a name given twice points to its second opening quote. The row with a zero byte passes its
  // length, 18, because a plain literal would be cut at that byte.
  const Malformed cases[] = {
      {"", 0, "prefix"},
      {"100", 3, "prefix"},
      {"101 S'a'{{M[1]}}", 2, "prefix"},
      {"100 X'a'{{M[1]}}", 4, "'S'"},
      {"100 S'a'{{M[1]}", 15, "after an element"},
      {"100 S'a'{{M[1", 13, "unterminated number list"},
      {"100 S'a'{{T\"abc}}", 11, "unterminated text"},
      {"100 S'a'{{Q[1]}}", 10, "expected a value"},
      {"100 S'a','b'{{M[1]}}", 18, "element 1 holds 1 value for 2 fields"},
      {"100 S'a'{{M[1],M[2]}}", 14, "element 1 holds more than 1 value"},
      {"100 S1x2'a'{{M[1]},{M[2]},{M[3]}}", 4, "a 1x2 struct holds 3 elements"},
      {"100 S'a'{{M[1]},{M[2]}}", 4, "a 1x1 struct holds 2 elements"},
      {"100 S'a'{}", 4, "a 1x1 struct holds 0 elements"},
      {"100 S'a'{{M[1]}}}", 16, "after the end"},
      {"100 S'a'{{M[1]}} ", 16, "after the end"},
      {"100 S'a'{{M1x2[1]}}", 14, "a 1x2 number list holds 1 number"},
      {"100 S'a'{{M[1 2]}}", 11, "without a size"},
      {"100 S'a'{{M[1x]}}", 12, "bad number"},
      {"100 S'a'{{M[--1]}}", 12, "bad number"},
      {"100 S'a'{{M[+1]}}", 12, "bad number"},
      {"100 S'a'{{M[1e999]}}", 12, "out of range"},
      {"100 S''{{M[1]}}", 6, "bad field name"},
      {"100 S'1a'{{M[1]}}", 6, "bad field name"},
      {"100 S'a b'{{M[1]}}", 7, "closing quote"},
      {"100 S'a','a'{{M[1],M[2]}}", 9, "given twice"},
      {"100 S'a'{{S'b'{{M[1]}}}", 23, "after an element"},
      {"100 S99999999999x1'a'{{M[1]}}", 5, "size too large"},
      {"100 S1'a'{{M[1]}}", 6, "'x'"},
      {"100 S'a'{M[1]}", 9, "'{' to open an element"},
      {"100 S'a'", 8, "'{' to open the elements"},
      {"100 S'a'{{M[1]", 14, "after a value"},
      {"100 S'a'{{T", 11, "'\"' to open a text"},
      {std::string("100 S'a'{{T\"a\0b\"}}", 18), 13, "zero byte"},
      {nested(33), 4 + 32 * 6, "nested too deeply"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      decode(c.text);
      ADD_FAILURE() << "decoded";
    } catch (const host::MatlabError& e) {
      EXPECT_NE(e.text.find(c.says), std::string::npos) << e.text;
      EXPECT_EQ(offset_in(e.text), c.offset) << e.text;
    }
    // Checked after each text, so a leak is reported with the text that caused it and not just at
    // the end of the test.
    EXPECT_EQ(host_live_arrays(), live_before_);
  }
}

// Every cut of a valid text fails, and every one-byte change either decodes
// or fails; neither leaks.
TEST_F(DecodeTest, CutAndChangedTextsFailCleanly) {
  const std::string valid =
      "100 S1x2'type','srcId','name','auxInfo'{{M[4],M[0],T\"buffer\",S'l','i'{{M1x2[358 364],M[0]}}},"
      "{M[8],M[0],T\"is_\"\"active\",}}";
  // If the sample itself did not decode, the cuts below would all fail for the wrong reason.
  ASSERT_NO_THROW(decode(valid));
  // The full length is left out, so the longest cut lacks just the final brace.
  for (size_t n = 0; n < valid.size(); ++n) EXPECT_THROW(decode(valid.substr(0, n)), host::MatlabError) << n;
  for (size_t i = 0; i < valid.size(); ++i) {
    // These are characters the notation itself uses, so a replacement tends to alter the structure
    // and not merely a letter in a name.
    for (char ch : std::string("}{,'\"S[] x1M", 12)) {
      std::string changed = valid;
      changed[i] = ch;
      try {
        // Either outcome is accepted. An exception of another type would escape and fail the test,
        // and TearDown finds any array left alive.
        decode(changed);
      } catch (const host::MatlabError&) {
      }
    }
  }
}

TEST_F(DecodeTest, NestingUpToTheLimitDecodes) {
  Owned s = decode(nested(32));
  const mxArray* inner = s.get();
  // The outermost struct is level 1, so 31 steps reach the struct at level 32, whose field holds
  // the number. One level more is refused in the table above.
  for (int i = 1; i < 32; ++i) inner = field(inner, 0, "a");
  expect_doubles(field(inner, 0, "a"), 1, 1, {1});
}

// ---- joining texts ----

// Chart 6's data work vectors: type and element count (1 = scalar).
struct WorkVector {
  const char* type;
  int size;
};
// The order matters: the joining tests split the list into entries 0 to 9 and 10 to 15 and compare
// each joined element with the entry of the same index.
const WorkVector kChartSixVectors[16] = {
    {"int32", 1}, {"boolean", 1}, {"boolean", 1}, {"uint8", 1},  {"uint8", 80},   {"boolean", 1},
    {"uint8", 80}, {"boolean", 1}, {"double", 1}, {"boolean", 1}, {"double", 1},  {"boolean", 1},
    {"double", 1}, {"boolean", 1}, {"uint8", 200}, {"boolean", 1},
};

// Writes the entries from first to first + count - 1 as one encoded text. A scalar is written with
// an empty size and a longer vector with its count, so entry 4 ends in M[80] and entry 0 in M[].
std::string work_vector_text(int first, int count) {
  std::string text = "100 S1x" + std::to_string(count) + kWorkVectorFields + "{";
  for (int e = first; e < first + count; ++e) {
    const WorkVector& v = kChartSixVectors[e];
    std::string size = v.size == 1 ? "M[]" : "M[" + std::to_string(v.size) + "]";
    text += std::string(e > first ? "," : "") + "{T\"" + v.type + "\",,,,,,M[0]," + size + "}";
  }
  return text + "}";
}

// The one text that each joining fault has to stop with, whatever its cause; the decoder's own
// message and offset are not part of it.
const char kDecodeStop[] = "Stateflow Internal Error: \nError calling 'mxDecode' for encoded struct array.\n";

TEST_F(DecodeTest, JoinsTenAndSixEntriesIntoOneArray) {
  std::string first = work_vector_text(0, 10), second = work_vector_text(10, 6);
  // These pointers borrow from the two strings, which therefore have to stay unchanged until the
  // call returns.
  const char* texts[] = {first.c_str(), second.c_str()};
  Owned joined(sf_decode_struct_array(texts, 2, 16));
  // The joined array adds one to the count, along with everything it holds. A higher number would
  // mean that a decoded text was kept.
  EXPECT_EQ(host_live_arrays(), live_before_ + 1);  // the decoded texts are gone
  expect_struct(joined.get(), 1, 16, kWorkVectorFieldList);
  for (size_t e = 0; e < 16; ++e) {
    SCOPED_TRACE(e);
    expect_text(field(joined.get(), e, "type"), kChartSixVectors[e].type);
    expect_doubles(field(joined.get(), e, "isComplex"), 1, 1, {0});
    if (kChartSixVectors[e].size == 1) expect_empty(field(joined.get(), e, "size"));
    else expect_doubles(field(joined.get(), e, "size"), 1, 1, {double(kChartSixVectors[e].size)});
  }
}

TEST_F(DecodeTest, JoiningCopiesFieldsByTheFirstTextsNames) {
  // The second text has the fields in another order and one more. Copying by name gives a = 3 and
  // b = 4 and drops c; copying by position would have put 9 into a.
  const char* texts[] = {"100 S'a','b'{{M[1],M[2]}}", "100 S'c','b','a'{{M[9],M[4],M[3]}}"};
  Owned joined(sf_decode_struct_array(texts, 2, 2));
  expect_struct(joined.get(), 1, 2, {"a", "b"});
  expect_doubles(field(joined.get(), 1, "a"), 1, 1, {3});
  expect_doubles(field(joined.get(), 1, "b"), 1, 1, {4});
}

TEST_F(DecodeTest, JoiningStopsOnEveryFault) {
  std::string first = work_vector_text(0, 10), second = work_vector_text(10, 6);
  struct Case {
    const char* what;
    std::vector<const char*> texts;
    int entries;
    // Which MATLAB call is made to fail, counted from 1. With 2 the first text has already been
    // decoded, so its array has to be released on the way out.
    int failing_call;  // 0: none injected
  };
  // The first row asks for 11 entries, the 10 of the first text and 1 more, so the total would fit
  // and the malformed text is the fault. 17 and 15 lie on either side of the true 16.
  const Case cases[] = {
      {"malformed second text", {first.c_str(), "100 S'a'{{M[1]}"}, 11, 0},
      {"too few entries", {first.c_str(), second.c_str()}, 17, 0},
      {"too many entries", {first.c_str(), second.c_str()}, 15, 0},
      {"second text lacks a field", {"100 S'a','b'{{M[1],M[2]}}", "100 S'a'{{M[1]}}"}, 2, 0},
      {"second call fails", {first.c_str(), second.c_str()}, 16, 2},
      {"missing text", {first.c_str(), nullptr}, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_fail_after(HOST_FAIL_MATLAB_CALL, c.failing_call);
    try {
      // The result is destroyed straight away, so a join that wrongly succeeds is reported by the
      // next line without leaking as well.
      mxDestroyArray(sf_decode_struct_array(c.texts.data(), static_cast<int>(c.texts.size()), c.entries));
      ADD_FAILURE() << "no stop";
    } catch (const host::ErrorStop& e) {
      EXPECT_EQ(e.text, kDecodeStop);
    }
    // Disarmed after the stop, so that a failure still pending cannot hit a later case or another
    // test.
    host_fail_after(HOST_FAIL_MATLAB_CALL, 0);
    EXPECT_EQ(host_live_arrays(), live_before_);
  }
}

}  // namespace
