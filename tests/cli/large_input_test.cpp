// Inputs larger than the blocks a run reads them in (1 MB): records, csv
// lines and a capture's frames that lie across two blocks, from a file and
// from a pipe (whose reads return whatever the writer has put in so far),
// give exactly what a record at a time gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/csv_rows.h"
#include "tests/support/run_process.h"
#include "tests/support/telemetry.h"

using testing_support::brimlow;
using testing_support::run_process;

namespace {

constexpr size_t kBlock = size_t{1} << 20;  // what a run reads at once
constexpr size_t kValues = 33;              // per record of Brimlow 7

class LargeInput : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path_.c_str()); }
  const std::string& file_of(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    return path_;
  }
  std::string path_ = "/tmp/brimlow-large-" + std::to_string(getpid());
};

// Each 8-byte value with its bytes in reverse order, as Brimlow 7 gives it.
std::string byte_reversed(std::string values) {
  for (size_t at = 0; at + 8 <= values.size(); at += 8) std::reverse(values.begin() + at, values.begin() + at + 8);
  return values;
}

std::string bytes_of(double v) {
  char b[8];
  std::memcpy(b, &v, 8);
  return std::string(b, 8);
}

TEST_F(LargeInput, RawRecordsAcrossBlocksComeOutWhole) {
  std::mt19937_64 random(7);
  std::string in;
  while (in.size() < 2 * kBlock + 5000) {
    uint64_t bits = random();
    in.append(reinterpret_cast<const char*>(&bits), 8);
  }
  in.resize(in.size() / (8 * kValues) * 8 * kValues);
  ASSERT_NE(kBlock % (8 * kValues), 0u) << "a record lies across the first block's end";
  std::string expected = byte_reversed(in);
  auto piped = run_process({brimlow(), "block", "Brimlow", "7"}, in);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(piped.out == expected) << "from a pipe: " << piped.out.size() << " bytes of " << expected.size();
  auto filed = run_process({brimlow(), "block", "Brimlow", "7", "--in", file_of(in)});
  ASSERT_EQ(filed.status, 0) << filed.err;
  EXPECT_TRUE(filed.out == expected) << "from a file: " << filed.out.size() << " bytes of " << expected.size();
}

TEST_F(LargeInput, CsvLinesAcrossBlocksAreReadWhole) {
  std::mt19937_64 random(11);
  std::string in = "# whole numbers, which the csv text holds exactly\n", values;
  while (in.size() < 2 * kBlock + 5000) {
    for (size_t i = 0; i < kValues; ++i) {
      auto v = static_cast<double>(static_cast<int64_t>(random() >> 20) - (int64_t{1} << 43));
      in += std::to_string(static_cast<int64_t>(v)) + (i + 1 < kValues ? "," : "\n");
      values += bytes_of(v);
    }
  }
  std::string expected = byte_reversed(values);
  for (bool from_file : {false, true}) {
    std::vector<std::string> args = {brimlow(), "block", "Brimlow", "7", "--in-format", "csv", "--out-format", "raw"};
    if (from_file) args.insert(args.end(), {"--in", file_of(in)});
    auto r = run_process(args, from_file ? "" : in);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == expected) << (from_file ? "from a file: " : "from a pipe: ") << r.out.size() << " bytes of "
                                   << expected.size();
  }
}

struct Capture {
  std::string bytes;
  std::vector<int64_t> offsets;  // of each frame's header
};

// Frames of telemetry back to back, with a stray byte now and then, so that
// frames begin anywhere in a chunk and in a block.
Capture long_capture() {
  Capture c;
  for (int k = 0; c.bytes.size() < 2 * kBlock + 5000; ++k) {
    if (k % 5 == 3) c.bytes.push_back('\x05');
    c.offsets.push_back(static_cast<int64_t>(c.bytes.size()));
    testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(k));
    c.bytes += "\xAB\xAB\xAA";
    c.bytes.append(reinterpret_cast<const char*>(p.data()), p.size());
  }
  return c;
}

TEST_F(LargeInput, ACaptureWhoseFramesCrossBlocksDecodesEveryFrame) {
  Capture capture = long_capture();
  // The last frame ends the capture; whether its chunk is whole decides whether it is stepped.
  size_t stepped = capture.offsets.size() - (capture.bytes.size() % 83 == 0 ? 0 : 1);
  auto r = run_process({brimlow(), "decode", file_of(capture.bytes)});
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = testing_support::csv_rows(r.out);
  ASSERT_EQ(rows.size(), stepped + 1) << r.err;
  for (size_t i = 0; i < stepped; ++i) {
    const auto& row = rows[i + 1];
    ASSERT_EQ(row.size(), 13u);
    ASSERT_EQ(std::stoll(row[2]), capture.offsets[i]) << "frame " << i;
    auto values = testing_support::telemetry(static_cast<int>(i));
    for (int v = 0; v < 10; ++v)
      ASSERT_EQ(std::bit_cast<uint64_t>(std::strtod(row[3 + v].c_str(), nullptr)), std::bit_cast<uint64_t>(values[v]))
          << "frame " << i << " value " << v;
  }
  auto piped = run_process({brimlow(), "decode", "-"}, capture.bytes);
  EXPECT_TRUE(piped.out == r.out) << "the capture from a pipe";
  EXPECT_EQ(piped.err, r.err);
}

}  // namespace
