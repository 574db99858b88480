// brimlow's runs that end early (Ctrl-C, a chart's stop) save the state to
// carry on from, and a run that loads it writes exactly what the rest of
// one whole run writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/telemetry.h"

using testing_support::brimlow;
using testing_support::run_process;

namespace {

// Telemetry frames behind noise, `frames` of them, then noise to `bytes`.
std::string capture(int frames, size_t bytes) {
  std::string s(29, '\x07');
  for (int k = 0; k < frames; ++k) {
    s += "\xAB\xAB\xAA";
    testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(k % 500));
    s.append(reinterpret_cast<const char*>(p.data()), p.size());
    if (k % 5 == 2) s += "\x13\xAB";
  }
  while (s.size() < bytes) s += static_cast<char>(s.size() * 7 % 170);
  return s.substr(0, bytes);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string temp(const std::string& name) { return "/tmp/brimlow-" + std::to_string(getpid()) + "-" + name; }

// Where a saved state says a resumed run reads on: after the first N bytes.
size_t resume_offset(const std::string& err) {
  std::smatch m;
  if (!std::regex_search(err, m, std::regex("after its first ([0-9]+) bytes"))) return std::string::npos;
  return std::stoul(m[1]);
}

struct Interrupted {
  int status = -1;
  std::string err;
};

// A run of chart 6 on a pipe: `input` written, then Ctrl-C once `ready`
// says so; the pipe stays open, so only the interrupt ends the run.
Interrupted interrupt_run(const std::string& input, const std::string& out, const std::string& state,
                          bool wait_for_reading) {
  testing_support::Spawned run =
      testing_support::spawn_process({brimlow(), "block", "Brimlow", "6", "--out", out, "--save-state", state});
  Interrupted r;
  if (write(run.in, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return r;
  if (wait_for_reading && !testing_support::wait_until_reading_input(run.pid)) return r;
  kill(run.pid, SIGINT);
  char buffer[4096];
  for (ssize_t k; (k = read(run.err, buffer, sizeof buffer)) > 0;) r.err.append(buffer, static_cast<size_t>(k));
  int status = 0;
  waitpid(run.pid, &status, 0);
  for (int fd : {run.in, run.out, run.err}) close(fd);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

class StopAndResume : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* f : {"out.bin", "rest.bin", "state.mat"}) std::filesystem::remove(temp(f));
  }
  // The rest of `input` from `offset` on, resumed from the state file.
  std::string resumed(const std::string& input, size_t offset) {
    auto r = run_process({brimlow(), "block", "Brimlow", "6", "--load-state", temp("state.mat")}, input.substr(offset));
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
};

TEST_F(StopAndResume, PiecesWithOneCheckpointFileWriteWhatTheWholeRunWrites) {
  std::string input = capture(40, 4000), state = temp("state.mat");
  std::string whole = run_process({brimlow(), "block", "Brimlow", "6"}, input).out;
  const size_t cuts[] = {0, 1001, 2500, input.size()};  // 1001 and 2500: inside a chunk of 83 bytes
  std::string pieces;
  for (int k = 0; k < 3; ++k) {
    std::vector<std::string> argv = {brimlow(), "block", "Brimlow", "6", "--save-state", state};
    if (k > 0) argv.insert(argv.end(), {"--load-state", state});
    auto r = run_process(argv, input.substr(cuts[k], cuts[k + 1] - cuts[k]));
    ASSERT_EQ(r.status, 0) << r.err;
    pieces += r.out;
  }
  EXPECT_EQ(pieces, whole);
}

TEST_F(StopAndResume, CtrlCWhileWaitingForInputSavesTheStateAndThePartRecord) {
  std::string input = capture(60, 83 * 70), out = temp("out.bin"), state = temp("state.mat");
  Interrupted r = interrupt_run(input.substr(0, 83 * 40 + 17), out, state, true);
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, "Simulation interrupted by the user.\nbrimlow: " + state +
                       " holds the state after step 40 and the 17 bytes of input that no step used; a run that "
                       "loads it reads those first, then standard input after its first 3337 bytes\n");
  std::string whole = run_process({brimlow(), "block", "Brimlow", "6"}, input).out;
  EXPECT_EQ(read_file(out) + resumed(input, 3337), whole);
}

TEST_F(StopAndResume, CtrlCDuringALongRunSavesWhatItHadReadAhead) {
  std::string input = capture(20000, 83 * 50000), out = temp("out.bin");
  Interrupted r = interrupt_run(input.substr(0, 83 * 40000 + 5), out, temp("state.mat"), false);
  ASSERT_EQ(r.status, 130) << r.err;
  size_t offset = resume_offset(r.err);
  ASSERT_NE(offset, std::string::npos) << r.err;
  std::string whole = run_process({brimlow(), "block", "Brimlow", "6"}, input).out;
  EXPECT_EQ(read_file(out) + resumed(input, offset), whole) << r.err;
}

// A stream that drives the assembler's carried bytes up by two every two
// chunks (a chunk ending in 171 171, then 83 bytes of 170): after 59 pairs
// it carries 118 bytes, and step 119 cannot append its chunk.
std::string growing_stream() {
  std::string s;
  for (int pair = 0; pair < 60; ++pair) s += std::string(81, '\0') + "\xAB\xAB" + std::string(83, '\xAA');
  return s;
}

TEST_F(StopAndResume, AStopSavesTheStateBeforeTheStepAndItsInputStopsTheSameWay) {
  std::string input = growing_stream(), state = temp("state.mat");
  auto r = run_process({brimlow(), "block", "Brimlow", "6", "--save-state", state}, input);
  EXPECT_EQ(r.status, 1);
  const std::string stop = "Simulation stopped due to out of bounds error.\n";
  EXPECT_EQ(r.err, stop + "at step 119 of block Brimlow/Chart 6/eML_blk_kernel (input bytes 9795 to 9877)\n"
                          "brimlow: " + state + " holds the state after step 118 and the 83 bytes of input that no "
                          "step used; a run that loads it reads those first, then standard input after its first "
                          "9877 bytes\n");
  EXPECT_EQ(r.out.size(), 118u * 80u) << "the steps before the stop stay written";
  auto again = run_process({brimlow(), "block", "Brimlow", "6", "--load-state", state}, input.substr(9794, 83));
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err.substr(0, again.err.find('\n') + 1), stop);
  EXPECT_NE(again.err.find("at step 1 of block Brimlow/Chart 6/eML_blk_kernel"), std::string::npos) << again.err;
}

// A stop in a record of the bytes the loaded snapshot file kept names them
// as its place.
TEST_F(StopAndResume, AStopAfterALoadNamesTheKeptBytesOfItsRecord) {
  std::string input = growing_stream(), state = temp("state.mat");
  ASSERT_EQ(run_process({brimlow(), "block", "Brimlow", "6", "--save-state", state}, input).status, 1);
  auto again = run_process({brimlow(), "block", "Brimlow", "6", "--load-state", state}, input.substr(9794, 83));
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("at step 1 of block Brimlow/Chart 6/eML_blk_kernel (bytes 1 to 83 of those the loaded "
                           "snapshot file kept)\n"),
            std::string::npos)
      << again.err;
}

TEST_F(StopAndResume, AnInputThatEndsBeforeTheStepsSaysSo) {
  auto r = run_process({brimlow(), "block", "Brimlow", "6", "--steps", "10"}, std::string(83 * 4, '\x01'));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "brimlow: the input ended after 4 of 10 steps\n");
  EXPECT_EQ(r.out.size(), 4u * 80u);
}

// scipy's savemat writes the state loaded from our file, with the vectors
// made one-dimensional so that `oned_as` lays them out as rows or columns.
const char* kRewrite =
    "import sys, numpy as np, scipy.io as s\n"
    "m = s.loadmat(sys.argv[1])['snapshot']\n"
    "v = m['values'][0, 0]\n"
    "for i in range(v.shape[0]): v[i, 0] = v[i, 0].ravel()\n"
    "m['pending_input'][0, 0] = m['pending_input'][0, 0].ravel()\n"
    "s.savemat(sys.argv[2], {'snapshot': m}, oned_as=sys.argv[3])\n"
    "w = s.loadmat(sys.argv[2])['snapshot']\n"
    "print(w['values'][0, 0][17, 0].shape, w['pending_input'][0, 0].shape)\n";

TEST_F(StopAndResume, AFileThatScipyWroteLoadsAndResumesTheSame) {
  const char* python = "/usr/bin/python3";
  if (run_process({python, "-c", "import scipy.io"}).status != 0) GTEST_SKIP() << "scipy is not installed";
  std::string positions;
  for (int k = 0; k < 12; ++k) {
    double p[3] = {44.63 + 0.004 * k, -93.22 + 0.006 * k, 460.0 + 9 * k};
    positions.append(reinterpret_cast<const char*>(p), sizeof p);
  }
  std::string ours = temp("state.mat"), theirs = temp("rest.bin");
  auto saved = run_process({brimlow(), "block", "Marrowfield", "2", "--save-state", ours}, positions.substr(0, 24 * 5 + 7));
  ASSERT_EQ(saved.status, 0) << saved.err;
  std::string rest = positions.substr(24 * 5 + 7);
  auto expected = run_process({brimlow(), "block", "Marrowfield", "2", "--load-state", ours}, rest);
  ASSERT_EQ(expected.status, 0) << expected.err;
  for (const char* layout : {"row", "column"}) {
    auto rewrite = run_process({python, "-c", kRewrite, ours, theirs, layout});
    ASSERT_EQ(rewrite.status, 0) << rewrite.err;
    EXPECT_EQ(rewrite.out, std::string(layout) == "row" ? "(1, 625) (1, 7)\n" : "(625, 1) (7, 1)\n");
    auto r = run_process({brimlow(), "block", "Marrowfield", "2", "--load-state", theirs}, rest);
    EXPECT_EQ(r.status, 0) << layout << ": " << r.err;
    EXPECT_EQ(r.out, expected.out) << layout;
  }
}

}  // namespace
