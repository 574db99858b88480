// `brimlow block Brimlow 6 --frames` and `brimlow decode`: exactly the frames
// sent, each once, at their offsets in the capture, and the decoded values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/csv_rows.h"
#include "tests/support/link_capture.h"
#include "tests/support/run_process.h"
#include "tests/support/telemetry.h"

using testing_support::brimlow;
using testing_support::run_process;

namespace {

// Runs the command line on a generated capture and checks what it finds against the list of frames
// that went into it. The fixture encodes telemetry into payload strings both to vet the capture
// and to build the expected output. SetUp stores the capture in a temporary file, and the tests
// hand the program either that file or the same bytes on standard input. A frame is 83 bytes long,
// its last 80 being payload, and offsets count bytes from the start of the capture.
std::string payload_of(int k) {
  testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(k));
  return std::string(reinterpret_cast<const char*>(p.data()), p.size());
}

class LinkFrames : public ::testing::Test {
 protected:
  // The payloads are checked before the file is written; a fatal failure here makes GoogleTest
  // skip the test body.
  void SetUp() override {
    for (const auto& f : capture_.frames) {
      for (char b : payload_of(f.telemetry))
        ASSERT_TRUE(b != '\xAA' && b != '\xAB') << "a payload without header bytes keeps the corrupted header's "
                                                   "payload from reading as a frame";
    }
    std::ofstream(path_, std::ios::binary) << capture_.bytes;
  }
  void TearDown() override { std::remove(path_.c_str()); }

  testing_support::LinkCapture capture_ = testing_support::link_capture();
  // The process id keeps test processes running side by side from sharing a file; within one
  // process the tests run in turn and each SetUp writes it anew.
  std::string path_ = "/tmp/brimlow-capture-" + std::to_string(getpid()) + ".bin";
};

TEST_F(LinkFrames, FramesAreTheFramesSentEachOnceAtTheirOffsets) {
  auto r = run_process({brimlow(), "block", "Brimlow", "6", "--frames", "--out-format", "csv"}, capture_.bytes);
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = testing_support::csv_rows(r.out);
  ASSERT_EQ(rows.size(), capture_.frames.size() + 1);
  // Step, offset and 80 payload bytes make 82 columns, so payload byte n sits at index n + 1 and
  // frameOut_80 at index 81.
  ASSERT_EQ(rows[0].size(), 82u);
  EXPECT_EQ(rows[0][0] + "," + rows[0][1] + "," + rows[0][2] + "," + rows[0][81], "step,offset,frameOut_1,frameOut_80");
  for (size_t i = 0; i < capture_.frames.size(); ++i) {
    const testing_support::SentFrame& f = capture_.frames[i];
    const auto& row = rows[i + 1];
    ASSERT_EQ(row.size(), 82u);
    // A frame can straddle two chunks, so it is reported in the step holding its last byte, at
    // offset + 82, while the offset column still gives its first byte.
    EXPECT_EQ(std::stol(row[0]), testing_support::step_holding(f.offset + 82)) << "the step of its last byte";
    EXPECT_EQ(std::stol(row[1]), f.offset) << "frame " << i;
    std::string payload;
    for (size_t b = 2; b < row.size(); ++b) payload.push_back(static_cast<char>(std::stoi(row[b])));
    EXPECT_EQ(payload, payload_of(f.telemetry)) << "frame " << i;
  }
  // Without the csv format the output is the payloads back to back, so it must equal their plain
  // concatenation.
  auto raw = run_process({brimlow(), "block", "Brimlow", "6", "--frames"}, capture_.bytes);
  std::string payloads;
  for (const auto& f : capture_.frames) payloads += payload_of(f.telemetry);
  EXPECT_EQ(raw.out, payloads);
}

TEST_F(LinkFrames, DecodeGivesTheFramesValuesAndASummaryThatAddsUp) {
  auto r = run_process({brimlow(), "decode", path_});
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = testing_support::csv_rows(r.out);
  ASSERT_EQ(rows.size(), capture_.frames.size() + 1);
  EXPECT_EQ(rows[0][0] + "," + rows[0][1] + "," + rows[0][2] + "," + rows[0][3] + "," + rows[0][12],
            "frame,step,offset,frameOut_1,frameOut_10");
  for (size_t i = 0; i < capture_.frames.size(); ++i) {
    const auto& row = rows[i + 1];
    // Three leading columns and ten values make 13, so value v, counted from 0, is read at index 3
    // + v.
    ASSERT_EQ(row.size(), 13u);
    EXPECT_EQ(std::stol(row[0]), static_cast<long>(i) + 1);
    EXPECT_EQ(std::stol(row[1]), testing_support::step_holding(capture_.frames[i].offset + 82));
    EXPECT_EQ(std::stol(row[2]), capture_.frames[i].offset);
    auto values = testing_support::telemetry(capture_.frames[i].telemetry);
    // Comparing bit patterns demands that the printed decimal reads back as exactly the same
    // double; it also tells -0.0 from 0.0, which == would not.
    for (int v = 0; v < 10; ++v)
      EXPECT_EQ(std::bit_cast<uint64_t>(std::strtod(row[3 + v].c_str(), nullptr)), std::bit_cast<uint64_t>(values[v]))
          << "frame " << i << " value " << v;
  }
  // Trailing bytes are counted apart from those outside frames, so the summary balances: 83 per
  // frame, plus the bytes not part of a frame, plus the trailing ones, gives the bytes read.
  size_t read = capture_.bytes.size(), in_frames = 83 * capture_.frames.size();
  EXPECT_EQ(r.err, "frames found: " + std::to_string(capture_.frames.size()) + "\nbytes read: " +
                       std::to_string(read) + "\nbytes not part of a frame: " +
                       std::to_string(read - in_frames - capture_.trailing) +
                       "\ntrailing bytes that did not fill a chunk of 83: " + std::to_string(capture_.trailing) +
                       " (not decoded; --flush pads them with zeros)\n");
}

TEST_F(LinkFrames, DecodeRawIsThePipeOfAssemblerFramesIntoTheDecoder) {
  auto decoded = run_process({brimlow(), "decode", path_, "--out-format", "raw"});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  auto frames = run_process({brimlow(), "block", "Brimlow", "6", "--frames"}, capture_.bytes);
  auto piped = run_process({brimlow(), "block", "Brimlow", "5"}, frames.out);
  EXPECT_EQ(decoded.out, piped.out);
  EXPECT_EQ(decoded.out.size(), capture_.frames.size() * 80);
}

// A capture cut right after a payload's last byte, part-way into a chunk:
// only --flush finds that frame.
TEST_F(LinkFrames, FlushPadsTheTrailingBytesSoTheLastFrameIsFound) {
  // The index is zero-based, so three whole frames precede this one: the plain run must give 4
  // rows with the header, the flushed run 5.
  const size_t last = 3;  // the frame whose header is split over two chunks
  std::string cut = capture_.bytes.substr(0, capture_.frames[last].offset + 83);
  size_t trailing = cut.size() % 83;
  // With a cut on a chunk boundary there would be nothing to pad, and the two runs could not
  // differ.
  ASSERT_NE(trailing, 0u);
  // Reopening the path truncates the full capture from SetUp, and the temporary stream closes at
  // the end of the statement, before the program reads the file.
  std::ofstream(path_, std::ios::binary) << cut;
  auto kept = run_process({brimlow(), "decode", path_});
  auto flushed = run_process({brimlow(), "decode", path_, "--flush", "--out", path_ + ".csv"});
  ASSERT_EQ(flushed.status, 0) << flushed.err;
  EXPECT_EQ(testing_support::csv_rows(kept.out).size(), last + 1) << "the header row and the frames before it";
  std::ifstream written(path_ + ".csv");
  std::string text((std::istreambuf_iterator<char>(written)), {});
  // TearDown removes only path_, so the second file is removed here.
  std::remove((path_ + ".csv").c_str());
  EXPECT_EQ(testing_support::csv_rows(text).size(), last + 2);
  EXPECT_NE(flushed.err.find("trailing bytes that did not fill a chunk of 83: " + std::to_string(trailing) +
                             " (padded with zeros and decoded)\n"),
            std::string::npos)
      << flushed.err;
}

// /dev/full can be opened, but writing to it fails for lack of space, so the error arises after
// the output was opened successfully.
TEST_F(LinkFrames, AnOutputThatCannotBeWrittenIsAnError) {
  for (std::vector<std::string> args : {std::vector<std::string>{brimlow(), "decode", path_, "--out", "/dev/full"},
                                        {brimlow(), "block", "Brimlow", "6", "--frames", "--in", path_, "--out", "/dev/full"}}) {
    auto r = run_process(args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("brimlow: cannot write /dev/full: No space left on device\n"), std::string::npos) << r.err;
  }
}

}  // namespace
