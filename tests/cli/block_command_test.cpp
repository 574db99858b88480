// `brimlow block` end to end: raw and csv records through the real module.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <nlohmann/json.hpp>

#include "tests/support/telemetry.h"
#include "tests/support/run_process.h"

using testing_support::brimlow;
using testing_support::run_process;

namespace {

// Runs the built program as a child process, feeds it records on standard input and checks its
// exit status, standard output and standard error. Expected values come from the same telemetry(k)
// that frames() encodes, so input and expectation cannot drift apart. A record of chart 5 is 80
// bytes in and 10 doubles out, and one of chart 7 is 33 doubles each way; the byte counts in the
// tests follow from that. The coverage report goes to a file that its test reads back and removes.
std::string frames(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) {
    testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(k));
    s.append(reinterpret_cast<const char*>(p.data()), p.size());
  }
  return s;
}

TEST(BlockCommand, DecodesARawStreamExactly) {
  auto r = run_process({brimlow(), "block", "Brimlow", "5"}, frames(50));
  ASSERT_EQ(r.status, 0) << r.err;
  // Asserted before the loop, which copies from fixed offsets up to byte 4000 and would read past
  // the end of a shorter output.
  ASSERT_EQ(r.out.size(), 50u * 80u);
  for (int k = 0; k < 50; ++k) {
    auto expected = testing_support::telemetry(k);
    for (int v = 0; v < 10; ++v) {
      double got;
      std::memcpy(&got, r.out.data() + 80 * k + 8 * v, 8);
      // Compared as bit patterns, so a result that turned -0 into 0 or was off in the last bit
      // fails, where == or a tolerance could let it pass.
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected[v])) << k << " " << v;
    }
  }
}

TEST(BlockCommand, StepsLimitTheRunAndPartialRecordsAreReported) {
  auto r = run_process({brimlow(), "block", "Brimlow", "5", "--steps", "3"}, frames(5));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size(), 3u * 80u);
  // The input is 2 * 80 + 3 bytes: both whole records are stepped, and the 3 bytes left over bring
  // a message but no failing status.
  auto partial = run_process({brimlow(), "block", "Brimlow", "5"}, frames(2) + "abc");
  EXPECT_EQ(partial.status, 0);
  EXPECT_EQ(partial.out.size(), 2u * 80u);
  EXPECT_NE(partial.err.find("ignored 3 bytes"), std::string::npos) << partial.err;
}

// "frameOut_1,...,frameOut_N"
std::string numbered(const std::string& name, int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += (i > 1 ? "," : "") + name + "_" + std::to_string(i);
  return text;
}

TEST(BlockCommand, CsvRecordsCarryEveryValueBehindAHeaderRow) {
  std::string line;
  // The fields are the bytes of ten doubles, 8 to each: the first two of a group are 63 and 240
  // (3f f0) and the other six are 0, which is 1.0 with its high byte first.
  for (int i = 0; i < 80; ++i) line += (i ? "," : "") + std::string(i % 8 == 0 ? "63" : i % 8 == 1 ? "240" : "0");
  auto r = run_process({brimlow(), "block", "Brimlow", "5", "--format", "csv"}, line + "\n" + line + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "step,time," + numbered("frameOut", 10) + "\n1,0,1,1,1,1,1,1,1,1,1,1\n2,1,1,1,1,1,1,1,1,1,1,1\n");
  auto bad = run_process({brimlow(), "block", "Brimlow", "5", "--format", "csv"}, "1,2,3\n");
  EXPECT_EQ(bad.status, 3);
  EXPECT_EQ(bad.err, "brimlow: standard input:1: 3 fields where a record has 80; a record is frameIn_1..frameIn_80\n");
}

// Raw in, csv out, and back: the formats of input and output are chosen apart.
TEST(BlockCommand, InputAndOutputFormatsAreChosenApart) {
  auto csv = run_process({brimlow(), "block", "Brimlow", "5", "--out-format", "csv"}, frames(3));
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), "step,time," + numbered("frameOut", 10));
  // The first frame: time 0, 44.7, -93.12, 350, 5 sin 0, 2 + cos 0, 90, 22, 2, 16.8.
  EXPECT_NE(csv.out.find("\n1,0,0,44.7,-93.12,350,0,3,90,22,2,16.8\n2,1,0.1,"), std::string::npos) << csv.out;
  std::string ones;
  // Each value brings its own leading comma, because the step and time fields stand before it in
  // the row.
  for (int i = 0; i < 33; ++i) ones += ",1";
  // Only the input format is set, so the output stays raw. The text has the layout of csv output,
  // with a header row and with step and time ahead of the values.
  auto raw = run_process({brimlow(), "block", "Brimlow", "7", "--in-format", "csv"},
                         "step,time," + numbered("frameIn", 33) + "\n1,0" + ones + "\n");
  ASSERT_EQ(raw.status, 0) << raw.err;
  ASSERT_EQ(raw.out.size(), 33u * 8u);
  // The length is passed because the literal holds zero bytes; without it the string would end
  // after the first two.
  EXPECT_EQ(raw.out.substr(0, 8), std::string("\x3f\xf0\0\0\0\0\0\0", 8)) << "1.0 in link byte order";
}

TEST(BlockCommand, AChartTheModuleDoesNotHoldReachesTheModulesText) {
  auto r = run_process({brimlow(), "block", "Brimlow", "9"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "The chart name Chart 9/eML_blk_kernel is not present in the compiled state machine. Cannot continue "
            "simulation.\nbrimlow: the charts the module holds are Brimlow 5, 6, 7 and Marrowfield 2\n");
  EXPECT_EQ(r.out, "");
  // Of the path M/Sub/Block the message names Sub/Block, without the part before the first slash.
  auto machine = run_process({brimlow(), "block", "Elsewhere", "5", "--path", "M/Sub/Block"});
  EXPECT_EQ(machine.status, 2);
  EXPECT_NE(machine.err.find("The chart name Sub/Block is not present"), std::string::npos) << machine.err;
}

TEST(BlockCommand, UsageErrorsExitWithTwo) {
  EXPECT_EQ(run_process({brimlow(), "block", "Brimlow"}).status, 2);
  EXPECT_EQ(run_process({brimlow(), "block", "Brimlow", "5", "--format", "xml"}).status, 2);
  EXPECT_EQ(run_process({brimlow(), "block", "Brimlow", "5", "--in-format", "xml"}).status, 2);
  EXPECT_EQ(run_process({brimlow(), "frobnicate"}).status, 2);
  auto help = run_process({brimlow(), "block", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("80 bytes in, 10 doubles out"), std::string::npos);
}

// Each frame row stands at its header in the capture, and the frames are
// the 20 sent, one per step from the second on; the sensor rows say how
// many towers were heard.
TEST(Simulate, RunsTheLinkPathAndTheSensor) {
  auto r = run_process({brimlow(), "simulate"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Frames found: 20 of 20 sent"), std::string::npos) << r.out;
  std::ifstream file(std::string(BRIMLOW_SOURCE_DIR) + "/models/capture.bin", std::ios::binary);
  std::string capture((std::istreambuf_iterator<char>(file)), {});
  std::istringstream lines(r.out.substr(r.out.find("frame  step  offset")));
  std::string line;
  std::getline(lines, line);
  for (int frame = 1; frame <= 20; ++frame) {
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream fields(line);
    long number = 0, step = 0, offset = 0;
    double time = 0;
    fields >> number >> step >> offset >> time;
    EXPECT_EQ(number, frame);
    EXPECT_EQ(step, frame + 1);
    // The offset is a byte position in the capture file, so the three header bytes must stand
    // right there. For frame 2 the row gives step 3, offset 92 and time 0.1 * (2 - 1) = 0.10.
    EXPECT_EQ(capture.substr(static_cast<size_t>(offset), 3), "\xAB\xAB\xAA") << line;
    EXPECT_NEAR(time, 0.1 * (frame - 1), 1e-9) << "frame k carries time 0.1 (k - 1)";
  }
  EXPECT_NE(r.out.find("\n    2     3      92     0.10   44.70050  -93.11960    352.0    22.10    16.79\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("        -0  -> 80 00 00 00 00 00 00 00"), std::string::npos) << r.out;
  // A fresh sensor hears 6, 4, 7, 5 and 6 towers in its first five steps.
  const int heard[] = {6, 4, 7, 5, 6};
  std::istringstream sensor(r.out.substr(r.out.find(" step       lat")));
  std::getline(sensor, line);
  for (int step = 1; step <= 5; ++step) {
    ASSERT_TRUE(std::getline(sensor, line));
    std::istringstream fields(line);
    long number = 0;
    double lat = 0, lon = 0, alt = 0;
    int n = 0;
    fields >> number >> lat >> lon >> alt >> n;
    EXPECT_EQ(number, step);
    EXPECT_EQ(n, heard[step - 1]) << line;
  }
}

}  // namespace

namespace {

TEST(BlockCommand, CoverageOfARunIsWrittenAsJson) {
  // The process id keeps test processes that run at the same time from sharing the file.
  std::string path = "/tmp/brimlow-coverage-" + std::to_string(getpid()) + ".json";
  // 264 bytes are 33 doubles, so this is three steps, and a loop over the values runs 33 * 3 = 99
  // times.
  auto r = run_process({brimlow(), "block", "Brimlow", "7", "--coverage", path}, std::string(264 * 3, '\x01'));
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(path);
  auto j = nlohmann::json::parse(in);
  std::remove(path.c_str());
  std::map<std::vector<std::string>, long> counts;  // kind, outcome -> count
  ASSERT_EQ(j["blocks"].size(), 1u);
  for (const auto& p : j["blocks"][0]["points"])
    for (const auto& o : p["outcomes"]) counts[{p["kind"], o["outcome"]}] = o["count"];
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces. Indexing a missing key adds it with count 0, so an outcome under another name fails
  // here and in the size check too.
  EXPECT_EQ((counts[{"function", "entered"}]), 3) << "the script entry, once a step";
  EXPECT_EQ((counts[{"loop", "iterated"}]), 99) << "the loop, once a value";
  EXPECT_EQ((counts[{"loop", "ended"}]), 3) << "the loop left, once a step";
  EXPECT_EQ(counts.size(), 3u) << "the chart registers its function and one loop";
}

}  // namespace
