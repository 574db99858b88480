// csv lines of any length are read whole, from a stream and from memory: a
// line past 64 KiB is one record, a long number is read to its end, a line
// of too many values is refused rather than split, and a zero byte inside a
// line is refused rather than ending it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim/records.h"

namespace {

constexpr size_t kLong = 70000;  // past the 64 KiB a fixed line buffer once held

sim::RecordLayout three_doubles() {
  return {{{"Lat", SS_DOUBLE, 1}, {"Lon", SS_DOUBLE, 1}, {"Alt", SS_DOUBLE, 1}}};
}

struct LineCase {
  const char* name;
  std::string text;
  std::vector<double> record;  // the one record it holds; empty when refused
  const char* refusal;         // a part of the refusal
};

std::vector<LineCase> cases() {
  std::string many;
  for (int i = 0; i < 66; ++i) many += (i ? "," : "") + std::string(1100, ' ') + "1";
  return {
      {"long line", "1," + std::string(kLong, ' ') + "2,3\n", {1, 2, 3}, nullptr},
      {"long number", std::string(kLong, '0') + "1234567,2,3\n", {1234567, 2, 3}, nullptr},
      {"66 values past 64 KiB", many + "\n", {}, "1: 66 fields where a record has 3"},
      {"zero byte", std::string("1,2") + '\0' + ",3\n", {}, "1: the line holds a zero byte"},
  };
}

// Reads every record the text holds; the refusal, if any.
std::string read_all(sim::RecordReader& reader, std::vector<double>& values) {
  double record[3];
  try {
    while (reader.next(reinterpret_cast<unsigned char*>(record))) values.insert(values.end(), record, record + 3);
  } catch (const sim::RecordError& e) {
    return e.what();
  }
  return "";
}

TEST(CsvLines, EveryLineIsReadWholeFromAStreamAndFromMemory) {
  for (const LineCase& c : cases()) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_EQ(std::fwrite(c.text.data(), 1, c.text.size(), file.get()), c.text.size());
    std::rewind(file.get());
    std::vector<unsigned char> bytes(c.text.begin(), c.text.end());
    sim::RecordReader streamed(file.get(), "lines.csv", sim::RecordFormat::csv, three_doubles());
    sim::RecordReader in_memory(bytes, "lines.csv", sim::RecordFormat::csv, three_doubles());
    for (sim::RecordReader* reader : {&streamed, &in_memory}) {
      std::vector<double> values;
      std::string refusal = read_all(*reader, values);
      EXPECT_EQ(values, c.record) << c.name;
      if (c.refusal) EXPECT_NE(refusal.find(std::string("lines.csv:") + c.refusal), std::string::npos) << c.name << ": " << refusal;
      else EXPECT_EQ(refusal, "") << c.name;
    }
  }
}

}  // namespace
