// Raw records staged for a stream reach it after what the stream already
// holds, in the order written, whether the stream writes to a file of its
// own or to memory: records that fill the stage several times over, a
// record larger than the stage, and the last part kept at flush().
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/records.h"

namespace {

// Two ports of unlike widths, 3 bytes and 2 doubles: 19 bytes a record.
sim::RecordLayout two_ports() { return {{{"a", SS_UINT8, 3}, {"b", SS_DOUBLE, 2}}}; }

// Record k: bytes of k, then the doubles k and -k.
std::vector<unsigned char> record(int k) {
  std::vector<unsigned char> r(3, static_cast<unsigned char>(k));
  for (double v : {static_cast<double>(k), -static_cast<double>(k)}) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    r.insert(r.end(), p, p + sizeof v);
  }
  return r;
}

// What the stream shows: a text put first through the stream itself, then
// `records` records through a writer that stages `stage` bytes.
using Stream = std::string (*)(size_t stage, int records);

void write_through(std::FILE* out, size_t stage, int records) {
  std::fputs("kept first", out);
  sim::RecordWriter writer(out, "stream", sim::RecordFormat::raw, two_ports());
  writer.stage(stage);
  for (int k = 0; k < records; ++k) {
    std::vector<unsigned char> r = record(k);
    writer.write(r.data(), k + 1, k);
  }
  writer.flush();
}

std::string file_stream(size_t stage, int records) {
  std::FILE* out = std::tmpfile();
  write_through(out, stage, records);
  std::rewind(out);
  std::string shown;
  for (int c; (c = std::fgetc(out)) != EOF;) shown.push_back(static_cast<char>(c));
  std::fclose(out);
  return shown;
}

std::string memory_stream(size_t stage, int records) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  write_through(out, stage, records);
  std::fclose(out);
  std::string shown(text, size);
  std::free(text);
  return shown;
}

struct Case {
  const char* name;
  Stream stream;
  size_t stage;  // bytes
  int records;
};

class StagedRecords : public ::testing::TestWithParam<Case> {};

TEST_P(StagedRecords, FollowWhatTheStreamHoldsInOrder) {
  const Case& c = GetParam();
  std::string expected = "kept first";
  for (int k = 0; k < c.records; ++k) {
    std::vector<unsigned char> r = record(k);
    expected.append(r.begin(), r.end());
  }
  EXPECT_EQ(c.stream(c.stage, c.records), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StagedRecords,
    ::testing::Values(Case{"FileStageFilledOften", file_stream, 64, 100}, Case{"FileRecordsPastTheStage", file_stream, 8, 5},
                      Case{"FileOnePartStage", file_stream, 1 << 16, 7},
                      Case{"MemoryStageFilledOften", memory_stream, 64, 100},
                      Case{"MemoryRecordsPastTheStage", memory_stream, 8, 5},
                      Case{"MemoryOnePartStage", memory_stream, 1 << 16, 7}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
