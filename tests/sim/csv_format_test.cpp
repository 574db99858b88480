// csv records: every double through csv and back keeps its bits, header rows
// name every element, and a malformed input says where and what is wrong.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sim/csv_format.h"
#include "sim/records.h"

namespace {

using Doubles = std::vector<double>;

// The text a csv writer gives for the records, and the records a reader
// reads back from it.
std::string written(const sim::RecordLayout& layout, const std::vector<Doubles>& records) {
  char* text = nullptr;
  size_t size = 0;
  // The stream allocates the buffer and sets text and size; the buffer belongs to the caller,
  // hence the free below.
  std::FILE* out = open_memstream(&text, &size);
  {
    // The inner block ends the writer's life while the stream is still open, before fclose.
    sim::RecordWriter writer(out, "memory", sim::RecordFormat::csv, layout);
    // Steps count from 1 and time from 0 in halves, so the second record is written with step 2
    // and time 0.5.
    for (size_t k = 0; k < records.size(); ++k)
      writer.write(reinterpret_cast<const unsigned char*>(records[k].data()), static_cast<long>(k) + 1,
                   static_cast<double>(k) * 0.5);
  }
  // text and size are only settled once the stream is flushed or closed, so the string is made
  // after this.
  std::fclose(out);
  std::string s(text, size);
  std::free(text);
  return s;
}

// The name is what error messages begin with, as in "path.csv:1:". A RecordError is not caught
// here but passes to the caller, which the test of malformed inputs relies on.
std::vector<std::vector<unsigned char>> read_back(const sim::RecordLayout& layout, const std::string& text,
                                                  const std::string& name = "path.csv") {
  std::vector<unsigned char> data(text.begin(), text.end());
  sim::RecordReader reader(data, name, sim::RecordFormat::csv, layout);
  std::vector<std::vector<unsigned char>> records;
  // One buffer of the layout's size serves every call of next; push_back copies it before the
  // following record overwrites it.
  std::vector<unsigned char> record(layout.bytes());
  while (reader.next(record.data())) records.push_back(record);
  return records;
}

// Comparing patterns is stricter than ==, which takes 0.0 and -0.0 as equal and finds a NaN
// unequal even to itself.
uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

TEST(CsvFormat, EveryDoubleReadsBackToTheSameBits) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(11);
  Doubles values = {0.0, -0.0, std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                    std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                    std::numeric_limits<double>::signaling_NaN(), std::bit_cast<double>(uint64_t{0x7ff0000000000001}),
                    0.1, 1.0 / 3, 5e-324, 2.2250738585072009e-308};
  for (int k = 0; k < 40000; ++k) values.push_back(std::bit_cast<double>(random()));
  // The mask clears the 11 exponent bits and keeps sign and fraction; on the next line the OR sets
  // those bits instead, leaving an infinity only where the fraction is zero.
  for (int k = 0; k < 2000; ++k) values.push_back(std::bit_cast<double>(random() & 0x800fffffffffffffu));  // subnormal
  for (int k = 0; k < 2000; ++k) values.push_back(std::bit_cast<double>(random() | 0x7ff0000000000000u));   // NaN or Inf
  sim::RecordLayout layout{{{"v", SS_DOUBLE, 10}}};
  // Records hold ten values, so the remainder is cut off: 16 listed and 44000 random values make
  // 44016, of which 44010 stay, in 4401 records.
  values.resize(values.size() / 10 * 10);
  std::vector<Doubles> records;
  for (size_t at = 0; at < values.size(); at += 10) records.emplace_back(values.begin() + at, values.begin() + at + 10);
  auto back = read_back(layout, written(layout, records));
  ASSERT_EQ(back.size(), records.size());
  for (size_t k = 0; k < records.size(); ++k) {
    for (int i = 0; i < 10; ++i) {
      double v;
      // Records come back as plain bytes with the doubles packed one after another, so value i
      // starts at byte 8 * i.
      std::memcpy(&v, back[k].data() + 8 * i, 8);
      ASSERT_EQ(bits(v), bits(records[k][i])) << "record " << k << " value " << i;
    }
  }
}

TEST(CsvFormat, ValuesAreWrittenInTheirShortestForm) {
  // Plain NaN stands for one pattern only, the positive quiet NaN with no further bits set. Others
  // are written with all their bits in hexadecimal, since their sign or payload would otherwise be
  // lost on reading.
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0.1, "0.1"},
               {-0.0, "-0"},
               {1e21, "1e+21"},
               {51030.1, "51030.1"},
               {4.1, "4.1"},
               {5e-324, "5e-324"},
               {std::numeric_limits<double>::infinity(), "Inf"},
               {-std::numeric_limits<double>::infinity(), "-Inf"},
               {std::numeric_limits<double>::quiet_NaN(), "NaN"},
               {-std::numeric_limits<double>::quiet_NaN(), "NaN(0xfff8000000000000)"},
               {std::bit_cast<double>(uint64_t{0x7ff0000000000001}), "NaN(0x7ff0000000000001)"}};
  for (const Case& c : cases) {
    // append_double adds to the string it is given, so each case starts with an empty one.
    std::string text;
    sim::append_double(text, c.value);
    EXPECT_EQ(text, c.text);
  }
  unsigned char bytes[] = {0, 7, 255};
  sim::CsvLine line;
  // none() leaves an empty field, seen as the two commas in a row, and end() closes the line with
  // its newline.
  EXPECT_EQ(line.elements(SS_UINT8, bytes, 3).none().integer(-12).end(), "0,7,255,,-12\n");
  EXPECT_EQ(line.text("a").end(), "a\n") << "the next line begins afresh";
}

TEST(CsvFormat, FieldsReadInEveryFormTheyAreWrittenIn) {
  // Blanks around a number and a leading plus are accepted. A number too large for a double, such
  // as 1e400, becomes infinity and is not refused.
  struct Case {
    const char* text;
    uint64_t bits;
  } cases[] = {{"NaN", 0x7ff8000000000000},        {"nan", 0x7ff8000000000000},
               {"Inf", 0x7ff0000000000000},        {"-Inf", 0xfff0000000000000},
               {"-0", 0x8000000000000000},         {" 1.5 ", 0x3ff8000000000000},
               {"+2", 0x4000000000000000},         {"1e400", 0x7ff0000000000000},
               {"NaN(0x7ff4000000000001)", 0x7ff4000000000001}};
  for (const Case& c : cases) {
    std::optional<double> v = sim::parse_double(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(bits(*v), c.bits) << c.text;
  }
  // The hexadecimal form must spell a NaN: 0x0000000000000001 is the pattern of a subnormal, so it
  // is refused. So are a missing 0x prefix, a missing digit string, and a hexadecimal number
  // outside NaN( ).
  for (const char* bad : {"", "abc", "1.5x", "1,5", "+-1", "NaN(0x0000000000000001)", "NaN(0x)", "NaN(7ff8)", "0x10"})
    EXPECT_FALSE(sim::parse_double(bad)) << "'" << bad << "'";
}

// A header row names each element; reading takes one with or without step
// and time, and a file without one.
TEST(CsvFormat, HeaderRowsNameTheElementsAndTellWhetherStepAndTimeLead) {
  sim::RecordLayout position{{{"Lat", SS_DOUBLE, 1}, {"Lon", SS_DOUBLE, 1}, {"Alt", SS_DOUBLE, 1}}};
  std::string text = written(position, {{44.5, -93.25, 300}});
  EXPECT_EQ(text, "step,time,Lat,Lon,Alt\n1,0,44.5,-93.25,300\n");
  // The three inputs hold the same record: with step and time, with a header of names only, and
  // with no header but a comment, a blank line, blanks after commas and a CRLF ending.
  for (const std::string& input : {text, std::string("Lat,Lon,Alt\n44.5,-93.25,300\n"),
                                   std::string("# a flight\n\n44.5, -93.25, 300\r\n")}) {
    auto back = read_back(position, input);
    ASSERT_EQ(back.size(), 1u) << input;
    double lon;
    // Lon is the second double of the record, so it starts at byte 8; a reader that failed to skip
    // step and time would put another value there.
    std::memcpy(&lon, back[0].data() + 8, 8);
    EXPECT_EQ(lon, -93.25) << input;
  }
  sim::RecordLayout frames{{{"frameIn", SS_UINT8, 3}, {"x", SS_DOUBLE, 1}}};
  // The header is written even when there are no records. An element of width 3 becomes three
  // names numbered from 1, while one of width 1 keeps its name bare.
  EXPECT_EQ(written(frames, {}), "step,time,frameIn_1,frameIn_2,frameIn_3,x\n");
}

TEST(CsvFormat, MalformedInputsSayWhereAndWhat) {
  sim::RecordLayout position{{{"Lat", SS_DOUBLE, 1}, {"Lon", SS_DOUBLE, 1}, {"Alt", SS_DOUBLE, 1}}};
  sim::RecordLayout bytes{{{"dataIn", SS_UINT8, 83}}};
  // 83 one-digit fields need 82 commas, 165 characters in all; the loop puts a digit at each even
  // position. The first 161 characters are therefore fields 1 to 81, and what a case appends after
  // them begins with field 82.
  std::string ok_bytes(83 * 2 - 1, ',');
  for (size_t i = 0; i < ok_bytes.size(); i += 2) ok_bytes[i] = '1';
  struct Case {
    const sim::RecordLayout* layout;
    std::string text;
    const char* message;
  } cases[] = {
      {&position, "44,-93,300\n\n44,abc,300\n", "path.csv:3: field 2 ('abc') is not a number; a record is Lat,Lon,Alt"},
      {&position, "44,-93\n", "path.csv:1: 2 fields where a record has 3; a record is Lat,Lon,Alt"},
      {&position, "44,-93,300,1\n", "path.csv:1: 4 fields where a record has 3; a record is Lat,Lon,Alt"},
      {&position, "Lat,Lon,Altitude\n", "path.csv:1: header field 3 ('Altitude') is not 'Alt'; a record is Lat,Lon,Alt"},
      {&position, "Lat,Lon\n", "path.csv:1: the header has 2 fields where a record has 3; a record is Lat,Lon,Alt"},
      {&position, "step,time,Lat,Lon,Alt\n1,x,44,-93,300\n",
       "path.csv:2: field 2 ('x') is not a number; a record is step,time,Lat,Lon,Alt"},
      {&position, "step,time,Lat,Lon,Alt\n44,-93,300\n",
       "path.csv:2: 3 fields where a record has 5; a record is step,time,Lat,Lon,Alt"},
      {&position, "# header next\nstep,Lat,Lon,Alt\n",
       "path.csv:2: the header has 4 fields where a record has 5; a record is step,time,Lat,Lon,Alt"},
      {&position, std::string("44,-93,3\0" "00\n", 12), "path.csv:1: the line holds a zero byte; a record is Lat,Lon,Alt"},
      {&bytes, "256" + ok_bytes.substr(1) + "\n",
       "path.csv:1: field 1 ('256') is not a whole number from 0 to 255; a record is dataIn_1..dataIn_83"},
      {&bytes, ok_bytes.substr(0, 161) + ",1.5,1\n",
       "path.csv:1: field 82 ('1.5') is not a whole number from 0 to 255; a record is dataIn_1..dataIn_83"},
      {&bytes, ok_bytes.substr(0, 161) + ",NaN,1\n",
       "path.csv:1: field 82 ('NaN') is not a whole number from 0 to 255; a record is dataIn_1..dataIn_83"},
  };
  for (const Case& c : cases) {
    try {
      read_back(*c.layout, c.text);
      // ADD_FAILURE records the missing error without leaving the loop, so the remaining cases
      // still run.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const sim::RecordError& e) {
      // The whole message is compared, so a change to its wording, or to how a record is summed up
      // at its end, has to be made in the table too.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
