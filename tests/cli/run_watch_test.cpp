// Following a run: the call log lists the host's calls in the host's order
// (and the services the module called, with detail), the figures count
// what the run did, and the progress line is drawn on a terminal only
// (or when asked).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"

using testing_support::brimlow;
using testing_support::run_process;

namespace {

namespace fs = std::filesystem;

// Runs the program with its call log, figures and progress line switched on or off, and checks
// each against counts worked out by hand. The fixture gives each test a folder that is deleted
// with everything in it afterwards; inputs and models are written there, and logs are read back
// from it. Log text goes through parse_log, which yields the calls in order with the services
// listed under each, while figures are picked out of standard error by name. Inputs are mostly
// zeros in chunks of 83 bytes, one chunk per step, so the expected numbers follow from the length
// alone.
class RunWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("brimlow-watch-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  std::string write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // program is started on the returned path.
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path folder_;
};

// A logged call: the first four fields of its line.
struct Call {
  std::string call, block, step, outcome;
  // Memberwise equality lets a whole vector of expected calls be compared at once; the stream
  // operator below makes GoogleTest print a mismatch readably.
  bool operator==(const Call&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Call& c) {
  return out << c.call << " | " << c.block << " | " << c.step << " | " << c.outcome;
}

// Splits at tabs and keeps empty fields between two tabs, but an empty field after a final tab is
// dropped: "a\t\tb\t" gives "a", "" and "b".
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) f.push_back(field);
  return f;
}

// The calls of a log, and the services listed under each.
struct Log {
  std::vector<Call> calls;
  std::vector<std::vector<std::string>> services;
};
// Reads line by line: blank lines and # lines are skipped, a line starting with a tab is a service
// of the call above it, and any other line opens a new call.
Log parse_log(const std::string& text) {
  Log log;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '\t') {
      // This relies on the log's order, since a service line needs a call line before it to attach
      // to.
      log.services.back().push_back(line.substr(1));
      continue;
    }
    std::vector<std::string> f = fields(line);
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value, hence EXPECT.
    // The fifth field holds the duration, which varies between runs and is therefore left out of
    // Call.
    EXPECT_EQ(f.size(), 5u) << line;
    EXPECT_NE(f.back().find(" ns"), std::string::npos) << line;
    log.calls.push_back({f[0], f[1], f[2], f[3]});
    // Adding an empty list with every call keeps services the same length as calls, so one index
    // serves both.
    log.services.emplace_back();
  }
  return log;
}

// The assembler's output feeds the decoder, so within a step the assembler has to run first. Three
// steps of 83 bytes use up the 249 bytes of capture.bin that the test writes.
constexpr const char* kTwoBlocks = R"({
  "name": "Link", "steps": 3,
  "blocks": [{"name": "assembler", "machine": "Brimlow", "chart": 6},
             {"name": "decoder", "machine": "Brimlow", "chart": 5}],
  "connections": [{"from": "assembler.frameOut", "to": "decoder.frameIn"}],
  "sources": [{"name": "capture", "to": "assembler.dataIn", "file": "capture.bin"}],
  "sinks": [{"name": "values", "from": "decoder.frameOut", "file": "/dev/null"}]
})";

TEST_F(RunWatch, TheCallLogListsTheHostsOrderOfMethodsExactly) {
  write("capture.bin", std::string(3 * 83, '\0'));
  std::string model = write("link.json", kTwoBlocks), log = path("calls.log");
  auto r = run_process({brimlow(), "run", model, "--log-calls", log});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string a = "Link/assembler", d = "Link/decoder";
  auto call = [](const char* method, const std::string& block, int step) {
    return Call{std::string("mexFunction(") + method + ")", block, "step " + std::to_string(step), "ok"};
  };
  // Each setup phase covers both blocks before the next phase begins, all at step 0. Outputs then
  // alternate within each step, and the terminate calls carry the number of the last step, 3.
  std::vector<Call> expected = {
      call("mdlSetWorkWidths", a, 0), call("mdlSetWorkWidths", d, 0), call("mdlStart", a, 0),
      call("mdlStart", d, 0),         call("mdlInitializeConditions", a, 0), call("mdlInitializeConditions", d, 0),
      call("mdlOutputs", a, 1),       call("mdlOutputs", d, 1),       call("mdlOutputs", a, 2),
      call("mdlOutputs", d, 2),       call("mdlOutputs", a, 3),       call("mdlOutputs", d, 3),
      call("mdlTerminate", a, 3),     call("mdlTerminate", d, 3)};
  std::string text = read(log);
  EXPECT_EQ(text.rfind("# brimlow call log", 0), 0u) << "the file says what it holds";
  EXPECT_EQ(parse_log(text).calls, expected);
}

TEST_F(RunWatch, TheCallLogGivesAStopsTextAsItsOutcome) {
  std::string log = path("calls.log");
  auto r = run_process({brimlow(), "block", "Brimlow", "9", "--log-calls", log}, std::string(83, '\0'));
  ASSERT_EQ(r.status, 2) << "the module holds no such chart: a usage error";
  Log parsed = parse_log(read(log));
  ASSERT_EQ(parsed.calls.size(), 1u) << "a block whose set work widths stopped is not started";
  EXPECT_EQ(parsed.calls[0].call, "mexFunction(mdlSetWorkWidths)");
  // The substring keeps the newline, so the outcome must be the whole first line. Were there no
  // newline, npos + 1 would wrap to 0 and the empty result could not match.
  EXPECT_EQ(parsed.calls[0].outcome + "\n", r.err.substr(0, r.err.find('\n') + 1)) << "as stderr shows it";
}

// Per step of zeros, hand counted: the body's entry and its six first-use
// decisions; at each of the 83 positions the loop, decisions 6, 7 and 10
// with one condition each and their compound decisions, decision 11 with
// both conditions and its compound; the loop's end; decision 12.
TEST_F(RunWatch, TheDetailListsTheServicesEachCallUsed) {
  std::string log = path("calls.log");
  auto r = run_process({brimlow(), "block", "Brimlow", "6", "--out", "/dev/null", "--coverage", path("cov.json"),
                        "--log-calls", log, "--log-calls-detail"},
                       std::string(2 * 83, '\0'));
  ASSERT_EQ(r.status, 0) << r.err;
  Log parsed = parse_log(read(log));
  // Two steps give six calls: 0 sets work widths, 1 starts, 2 initializes conditions, 3 and 4
  // compute outputs, and 5 terminates.
  ASSERT_EQ(parsed.calls.size(), 6u);
  auto lists = [](const std::vector<std::string>& services, const std::string& service) {
    return std::find(services.begin(), services.end(), service) != services.end();
  };
  EXPECT_TRUE(lists(parsed.services[0], "mexCallMATLAB(sfprivate, 'get_machine_and_chart_file_number')"));
  EXPECT_TRUE(lists(parsed.services[1], "sf_debug_initialize_machine(Brimlow)"));
  EXPECT_TRUE(lists(parsed.services[1], "sf_debug_initialize_chart(chart file 6, Brimlow/Chart 6/eML_blk_kernel)"));
  EXPECT_TRUE(lists(parsed.services[5], "sf_debug_terminate()"));
  // Each position adds 14 hits, so a step has 1 + 6 + 83 * 14 + 1 + 1 = 1171. The list size is
  // compared exactly, so any other service logged in an output call would break the count too.
  const size_t hits_per_step = 1 + 6 + 83 * (1 + 3 + 3 + 3 + 4) + 1 + 1;
  for (int step : {3, 4}) {
    EXPECT_EQ(parsed.calls[static_cast<size_t>(step)].call, "mexFunction(mdlOutputs)");
    EXPECT_EQ(parsed.services[static_cast<size_t>(step)].size(), hits_per_step) << "step " << step - 2;
    EXPECT_TRUE(lists(parsed.services[static_cast<size_t>(step)], "sf_cov_hit(kind 2, point 0, outcome 0)"));
  }
  // The same log path is used again, so detail lines left over from the first run would also fail
  // the check below.
  auto plain = run_process({brimlow(), "block", "Brimlow", "6", "--out", "/dev/null", "--log-calls", log},
                           std::string(83, '\0'));
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const auto& services : parse_log(read(log)).services) EXPECT_TRUE(services.empty()) << "no detail unasked";
}

// The figure lines, by name.
std::string figure(const std::string& err, const std::string& name) {
  size_t at = err.find(name + "  ");
  if (at == std::string::npos) return "<none>";
  size_t value = err.find_first_not_of(' ', at + name.size());
  return err.substr(value, err.find('\n', at) - value);
}

// Three idle chunks: the assembler scans 83 positions each step, none of
// which ends the scan, and polls after each.
TEST_F(RunWatch, TheFiguresCountWhatTheRunDid) {
  auto r = run_process({brimlow(), "block", "Brimlow", "6", "--stats"}, std::string(3 * 83, '\0'));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(figure(r.err, "steps"), "3");
  EXPECT_EQ(figure(r.err, "records in"), "3 (249 bytes)");
  // Each step writes one 80-byte record even when no frame was found, hence 3 * 80 = 240.
  EXPECT_EQ(figure(r.err, "records out"), "3 (240 bytes)");
  EXPECT_EQ(figure(r.err, "stops"), "0");
  EXPECT_EQ(figure(r.err, "interrupt polls"), "249");
  for (const char* timed : {"wall time", "processor time", "steps per second"})
    EXPECT_NE(figure(r.err, timed), "<none>") << timed;
  auto stopped = run_process({brimlow(), "block", "Brimlow", "9", "--stats"}, std::string(83, '\0'));
  EXPECT_EQ(figure(stopped.err, "steps"), "0");
  EXPECT_EQ(figure(stopped.err, "stops"), "1");
}

TEST_F(RunWatch, ProgressIsDrawnOnANonTerminalOnlyWhenAsked) {
  std::string capture = write("capture.bin", std::string(3 * 83, '\0'));
  auto unasked = run_process({brimlow(), "block", "Brimlow", "6", "--in", capture, "--out", "/dev/null"});
  ASSERT_EQ(unasked.status, 0);
  EXPECT_EQ(unasked.err, "");
  auto asked = run_process({brimlow(), "block", "Brimlow", "6", "--in", capture, "--out", "/dev/null", "--progress"});
  ASSERT_EQ(asked.status, 0);
  // The last "step 3" belongs to the final update, and its first 29 characters are exactly the
  // compared text, so whatever follows on the line does not matter.
  EXPECT_EQ(asked.err.substr(asked.err.rfind("step 3")).substr(0, 29), "step 3  249 B of 249 B (100%)") << asked.err;
  EXPECT_EQ(asked.err.find('\r'), std::string::npos) << "a line per update, none redrawn";
}

// Under a pseudo-terminal, a run that lasts over a second (its input
// arrives in two parts 1.3 s apart) draws its progress unasked.
TEST_F(RunWatch, ProgressIsDrawnOnATerminalWhenTheRunLastsOverASecond) {
  struct Case {
    const char* options;
    bool drawn;
  } cases[] = {{"", true}, {"--no-progress", false}};
  for (const Case& c : cases) {
    std::string command = "(head -c 83 /dev/zero; sleep 1.3; head -c 83 /dev/zero) | " + brimlow() +
                          " block Brimlow 6 --out /dev/null " + c.options;
    // script runs the command on a pseudo-terminal; -e passes on the command's exit status, which
    // the next check needs, and /dev/null takes the typescript.
    auto r = run_process({"/usr/bin/script", "-qfec", command, "/dev/null"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The terminal's output, standard error included, arrives on script's standard output, so the
    // progress text is looked for in r.out.
    EXPECT_EQ(r.out.find("step 2") != std::string::npos, c.drawn) << c.options << ": " << r.out;
  }
}

}  // namespace
