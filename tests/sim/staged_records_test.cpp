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

// Records appended inline, each port's bytes from its own buffer: ports of
// byte widths that leave every tail of a copy 16 bytes at a time, and
// stages filled many times over, so that some records find the stage full
// and go through write() instead.
struct Appended {
  const char* name;
  std::vector<int> widths;  // of each port, in bytes
  size_t stage;
  int records;
};

class AppendedRecords : public ::testing::TestWithParam<Appended> {};

TEST_P(AppendedRecords, ReachTheStreamAsWritten) {
  const Appended& c = GetParam();
  sim::RecordLayout layout;
  for (int w : c.widths) layout.ports.push_back({"p", SS_UINT8, w});
  std::vector<std::vector<unsigned char>> ports(c.widths.size());
  std::vector<const void*> at;
  for (size_t p = 0; p < ports.size(); ++p) {
    ports[p].resize(static_cast<size_t>(c.widths[p]));
    at.push_back(ports[p].data());
  }
  std::FILE* out = std::tmpfile();
  std::string expected;
  int appended = 0;
  {
    sim::RecordWriter writer(out, "stream", sim::RecordFormat::raw, layout);
    writer.stage(c.stage);
    for (int k = 0; k < c.records; ++k) {
      for (size_t p = 0; p < ports.size(); ++p) {
        for (size_t i = 0; i < ports[p].size(); ++i) ports[p][i] = static_cast<unsigned char>(k * 31 + p * 7 + i);
        expected.append(ports[p].begin(), ports[p].end());
      }
      if (writer.append(at.data())) ++appended;
      else writer.write(at, k + 1, k);
    }
    writer.flush();
    EXPECT_EQ(writer.records(), static_cast<uint64_t>(c.records));
    EXPECT_EQ(writer.bytes(), expected.size());
  }
  EXPECT_GT(appended, 0);
  EXPECT_LT(appended, c.records);  // the stage was full now and then
  std::rewind(out);
  std::string shown;
  for (int ch; (ch = std::fgetc(out)) != EOF;) shown.push_back(static_cast<char>(ch));
  std::fclose(out);
  EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, AppendedRecords,
    ::testing::Values(Appended{"OneByte", {1}, 16, 50}, Appended{"SevenBytes", {7}, 64, 50},
                      Appended{"EightBytes", {8}, 64, 50}, Appended{"FifteenBytes", {15}, 64, 50},
                      Appended{"SixteenBytes", {16}, 64, 50}, Appended{"SeventeenBytes", {17}, 64, 50},
                      Appended{"TwentyFiveBytes", {25}, 100, 50}, Appended{"AFrame", {80}, 1000, 100},
                      Appended{"AChunk", {83}, 1000, 100}, Appended{"PortsOfUnlikeWidths", {3, 16, 9, 1}, 90, 60}),
    [](const auto& info) { return std::string(info.param.name); });

// A record that is not raw to a staged stream is not appended: it stays
// for write(), and nothing is counted.
TEST(AppendedRecords, OnlyRawRecordsToAStagedStream) {
  sim::RecordLayout layout = two_ports();
  std::vector<unsigned char> r = record(1);
  const void* at[] = {r.data(), r.data() + 3};
  std::FILE* out = std::tmpfile();
  std::vector<unsigned char> memory;
  sim::RecordWriter csv(out, "csv", sim::RecordFormat::csv, layout);
  csv.stage(1 << 16);
  sim::RecordWriter unstaged(out, "unstaged", sim::RecordFormat::raw, layout);
  sim::RecordWriter in_memory(memory, layout);
  in_memory.stage(1 << 16);
  for (sim::RecordWriter* w : {&csv, &unstaged, &in_memory}) {
    EXPECT_FALSE(w->append(at));
    EXPECT_EQ(w->records(), 0u);
  }
  EXPECT_TRUE(memory.empty());
  std::fclose(out);
}

}  // namespace
