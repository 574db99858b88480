// Chart 6 through the block road: frames found in an 83-byte-per-step link
// stream, the bytes carried between steps, the buffer's limits, the checks
// on restored values, and what the debugger and coverage recorder see.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "sim/coverage.h"
#include "sim/coverage_report.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/link_capture.h"
#include "tests/support/module_fixture.h"
#include "tests/support/run_process.h"

using namespace testing_support;

namespace {

constexpr const char* kOutOfBounds = "Simulation stopped due to out of bounds error.";

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
Bytes fill(int n, uint8_t value) { return Bytes(static_cast<size_t>(n), value); }
Bytes zeros(int n) { return fill(n, 0); }
Bytes header() { return {kHeaderMark, kHeaderMark, kHeaderEnd}; }
// Bytes without a 171; 170 among them, which changes nothing before a 171 171.
Bytes noise(int n) {
  static const uint8_t kPattern[] = {0x10, kHeaderEnd, 0x55, 0xAC, kHeaderEnd, 0x00, 0x99};
  Bytes b;
  for (int j = 0; j < n; ++j) b.push_back(kPattern[j % 7]);
  return b;
}
// Payload k; it holds 170 and 171 too, which a payload may.
Bytes payload(int k) {
  Bytes p;
  for (int j = 0; j < 80; ++j) p.push_back(static_cast<uint8_t>(k * 29 + j * 7 + 3));
  return p;
}
// Positions from..to (1-based, inclusive).
Bytes part(const Bytes& b, int from, int to) { return Bytes(b.begin() + (from - 1), b.begin() + to); }

// One step: the chunk fed in, the frame put out and the counters after it.
struct Expected {
  Bytes chunk;
  Bytes out;
  double count, countHeader, countBuffer;
};

struct StreamCase {
  const char* name;
  std::vector<Expected> steps;
};

// Drives countBuffer up by the growth rule: a chunk that ends in header state
// 2 keeps the carried bytes (all 170), and a chunk of 170s then completes the
// header at position 1, outputs 80 170s and carries two bytes more.
void grow(std::vector<Expected>& steps, double& carried, double until) {
  const Bytes charge = cat({zeros(81), {kHeaderMark, kHeaderMark}}), complete = fill(kChunkBytes, kHeaderEnd);
  while (carried < until) {
    Bytes last = steps.empty() ? zeros(80) : steps.back().out;
    steps.push_back({charge, last, 0, 2, carried});
    carried += 2;
    steps.push_back({complete, fill(80, kHeaderEnd), 0, 0, carried});
  }
}
std::vector<Expected> growth_to(double target) {
  std::vector<Expected> steps;
  double carried = 0;
  if (static_cast<int>(target) % 2) {  // one byte more: the header completes at position 2
    steps.push_back({cat({zeros(82), {kHeaderMark}}), zeros(80), 0, 1, 0});
    steps.push_back({cat({{kHeaderMark, kHeaderEnd}, fill(81, kHeaderEnd)}), fill(80, kHeaderEnd), 0, 0, 1});
    carried = 1;
  }
  grow(steps, carried, target);
  return steps;
}

// Back-to-back frames beginning one byte into the first chunk.
std::vector<Expected> back_to_back(int frames) {
  Bytes stream = zeros(1);
  for (int k = 1; k <= frames + 1; ++k) stream = cat({stream, header(), payload(k)});
  std::vector<Expected> steps;
  steps.push_back({part(stream, 1, kChunkBytes), zeros(80), 79, 3, 0});
  for (int j = 2; j <= frames + 1; ++j) {
    steps.push_back({part(stream, 83 * (j - 1) + 1, 83 * j), payload(j - 1), 0, 0, 82});
  }
  return steps;
}

std::vector<StreamCase> stream_cases() {
  const Bytes p1 = payload(1), p2 = payload(2), p3 = payload(3);
  std::vector<StreamCase> cases = {
      {"a whole frame in one chunk, then a chunk without 171",
       {{cat({header(), p1}), p1, 0, 0, 0}, {noise(kChunkBytes), p1, 0, 0, 0}}},
      {"back-to-back frames one byte in", back_to_back(5)},
      {"a header split across chunks, 81 bytes after it",
       {{cat({noise(82), {kHeaderMark}}), zeros(80), 0, 1, 0},
        {cat({{kHeaderMark, kHeaderEnd}, p1, noise(1)}), p1, 0, 0, 1},
        {zeros(kChunkBytes), p1, 0, 0, 1}}},
      {"171 5 171 9 170 is a header",
       {{cat({{kHeaderMark, 5, kHeaderMark, 9, kHeaderEnd}, part(p1, 1, 78)}), zeros(80), 78, 3, 0},
        {cat({part(p1, 79, 80), noise(81)}), p1, 0, 0, 81},
        {zeros(kChunkBytes), p1, 0, 0, 81}}},
      {"171 171 171 170 is a header",
       {{cat({{kHeaderMark, kHeaderMark, kHeaderMark, kHeaderEnd}, part(p1, 1, 79)}), zeros(80), 79, 3, 0},
        {cat({part(p1, 80, 80), noise(82)}), p1, 0, 0, 82}}},
      {"170 as the last valid byte",
       {{cat({header(), p1}), p1, 0, 0, 0},
        {cat({noise(80), header()}), p1, 0, 3, 0},
        {cat({p2, noise(3)}), p2, 0, 0, 3}}},
      {"a header with nothing after it, then a header in carried bytes",
       {{cat({{0, kHeaderMark, 5, kHeaderMark, 9, kHeaderEnd}, part(p1, 1, 77)}), zeros(80), 77, 3, 0},
        {cat({part(p1, 78, 80), zeros(80)}), p1, 0, 0, 80},
        {zeros(kChunkBytes), p1, 0, 0, 80},
        {cat({zeros(80), header()}), p1, 0, 3, 0},
        {cat({p2, header()}), p2, 0, 0, 3},
        {cat({p3, zeros(3)}), p3, 0, 0, 3}}},
  };
  // Two frames in the buffer: 81 carried 170s in header state 2, then two
  // whole frames; each comes out in its own step and 83 bytes stay carried.
  std::vector<Expected> two = growth_to(81);
  Bytes f170 = fill(80, kHeaderEnd);
  two.push_back({cat({zeros(81), {kHeaderMark, kHeaderMark}}), f170, 0, 2, 81});
  two.push_back({cat({header(), p1}), f170, 0, 0, 83});
  two.push_back({cat({header(), p2}), p1, 0, 0, 83});
  two.push_back({zeros(kChunkBytes), p2, 0, 0, 83});
  two.push_back({zeros(kChunkBytes), p2, 0, 0, 83});
  cases.push_back({"two frames in the buffer", two});
  cases.push_back({"countBuffer grows to 118 by the growth rule", growth_to(118)});
  return cases;
}

std::vector<Expected> stream_case(const std::string& name) {
  for (const StreamCase& c : stream_cases()) {
    if (c.name == name) return c.steps;
  }
  throw std::logic_error("no stream case " + name);
}

class StreamAssembler : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    block_ = &engine().add_block(chart_block("Brimlow", 6));
    engine().start();
  }
  void restart() {
    reset_engine();
    block_ = &engine().add_block(chart_block("Brimlow", 6));
    engine().start();
  }
  Bytes step(const Bytes& chunk, sim::Block* block = nullptr) {
    sim::Block& b = block ? *block : *block_;
    std::memcpy(b.input(0), chunk.data(), kChunkBytes);
    engine().step();
    return output(b);
  }
  static Bytes output(sim::Block& b) {
    auto* p = static_cast<const uint8_t*>(b.output(1));
    return Bytes(p, p + 80);
  }
  static double& number(sim::Block& b, int index) { return *static_cast<double*>(ssGetDWork(b.record(), index)); }
  static uint8_t* bytes(sim::Block& b, int index) { return static_cast<uint8_t*>(ssGetDWork(b.record(), index)); }
  double& count() { return number(*block_, 8); }
  double& countHeader() { return number(*block_, 10); }
  double& countBuffer() { return number(*block_, 12); }
  uint8_t* buffer() { return bytes(*block_, 14); }

  // Runs the steps on the block and checks each; stops at the first that differs.
  void run(const std::vector<Expected>& steps, sim::Block* block = nullptr) {
    for (size_t k = 0; k < steps.size() && !HasFailure(); ++k) {
      SCOPED_TRACE("step " + std::to_string(k + 1));
      expect_step(steps[k], block ? *block : *block_);
    }
  }
  void expect_step(const Expected& e, sim::Block& b) {
    EXPECT_EQ(step(e.chunk, &b), e.out);
    EXPECT_EQ(number(b, 8), e.count);
    EXPECT_EQ(number(b, 10), e.countHeader);
    EXPECT_EQ(number(b, 12), e.countBuffer);
    EXPECT_EQ(Bytes(bytes(b, 6), bytes(b, 6) + 80), e.out) << "lastFrame is the frame put out";
    if (e.count == 0) {
      EXPECT_EQ(Bytes(bytes(b, 4), bytes(b, 4) + 80), zeros(80)) << "frame holds no payload";
    }
  }

  sim::Block* block_ = nullptr;
};

TEST_F(StreamAssembler, BeforeAnyFrameTheOutputIsZeros) {
  EXPECT_EQ(step(noise(kChunkBytes)), zeros(80));
  EXPECT_EQ(step(zeros(kChunkBytes)), zeros(80));
}

TEST_F(StreamAssembler, StreamsGiveTheirFramesAndCarryTheRest) {
  for (const StreamCase& c : stream_cases()) {
    SCOPED_TRACE(c.name);
    restart();
    run(c.steps);
  }
}

TEST_F(StreamAssembler, CountBuffer117FillsTheBufferExactly) {
  run(growth_to(117));
  ASSERT_EQ(countBuffer(), 117);
  Bytes chunk = cat({zeros(81), {kHeaderMark, kHeaderMark}});
  run({{chunk, fill(80, kHeaderEnd), 0, 2, 117}});
  EXPECT_EQ(Bytes(buffer() + 117, buffer() + 200), chunk);
}

// Past 117 carried bytes the append reaches position 201: the step stops,
// with the run-time's checks on or off, and the bytes before it stay written.
TEST_F(StreamAssembler, CountBuffer118StopsInTheAppend) {
  for (bool checks : {true, false}) {
    SCOPED_TRACE(checks ? "checks on" : "checks off");
    restart();
    host::runtime().checks_on = checks;
    host::runtime().reports.clear();
    run(growth_to(118));
    ASSERT_EQ(countBuffer(), 118);
    Bytes chunk;
    for (int m = 1; m <= kChunkBytes; ++m) chunk.push_back(static_cast<uint8_t>(m));
    Bytes frame_before(bytes(*block_, 4), bytes(*block_, 4) + 80);
    try {
      step(chunk);
      FAIL() << "the append went past position 200";
    } catch (const sim::SimulationError& e) {
      EXPECT_STREQ(e.what(), kOutOfBounds);
    }
    EXPECT_EQ(Bytes(buffer() + 118, buffer() + 200), part(chunk, 1, 82));
    EXPECT_EQ(countBuffer(), 118);
    EXPECT_EQ(Bytes(bytes(*block_, 4), bytes(*block_, 4) + 80), frame_before);
    auto& reports = host::runtime().reports;
    bool reported = !reports.empty() && reports.back().kind == "out_of_bounds_error";
    EXPECT_EQ(reported, checks) << "only active checks report";
    host::runtime().checks_on = true;
  }
}

TEST_F(StreamAssembler, AnOverrunComesBackAsTheBlocksErrorStatus) {
  step(zeros(kChunkBytes));
  countBuffer() = 118;  // as a restored snapshot could leave it
  try {
    engine().step();
    FAIL() << "the overrun did not stop the simulation";
  } catch (const sim::SimulationError& e) {
    EXPECT_STREQ(e.what(), kOutOfBounds);
    EXPECT_EQ(e.where, block_->path());
  }
}

TEST_F(StreamAssembler, AFractionalCountBufferIsReportedAndTruncated) {
  step(zeros(kChunkBytes));
  countBuffer() = 2.5;
  buffer()[0] = kHeaderMark;
  buffer()[1] = kHeaderMark;
  host::runtime().reports.clear();
  // Appended at 3..85; the header completes at 3 with 82.5 bytes after it.
  Bytes p1 = payload(1);
  EXPECT_EQ(step(cat({{kHeaderEnd}, p1, {0x21, 0x22}})), p1);
  EXPECT_EQ(countBuffer(), 2.5);
  EXPECT_EQ(buffer()[0], 0x21);
  EXPECT_EQ(buffer()[1], 0x22);
  std::vector<std::string> expressions;
  for (const host::RuntimeReport& r : host::runtime().reports) {
    EXPECT_EQ(r.kind, "non_integer_error");
    expressions.push_back(r.text.substr(0, r.text.find(" = ")));
  }
  std::vector<std::string> expected(83, "countBuffer+1:countBuffer+nBytes");
  expected.push_back("bytesToRead");
  expected.push_back("countBuffer");
  EXPECT_EQ(expressions, expected);
}

TEST_F(StreamAssembler, ANaNCountBufferStopsAtTheFirstAppendedByte) {
  step(zeros(kChunkBytes));
  countBuffer() = std::numeric_limits<double>::quiet_NaN();
  uint8_t before[200];
  std::memcpy(before, buffer(), 200);
  EXPECT_THROW(step(fill(kChunkBytes, 9)), sim::SimulationError);
  EXPECT_EQ(std::memcmp(before, buffer(), 200), 0);
}

// Counters that are not whole numbers, restored through a snapshot: the
// frame destinations check their named end truncated, and the step stops
// where that check or the size check fails. The output keeps the frame
// put out before; what the step wrote before the stop stays written.
TEST_F(StreamAssembler, RestoredCountersThatAreNotWholeStopInTheirStep) {
  struct Case {
    const char* name;
    double count, countHeader, countBuffer;
    Bytes chunk;
    const char* stop;
    double count_after, countHeader_after;
  } const cases[] = {
      // frame(80.5 ... 80) is frame(80 ... 80), one byte; buffer(1 ... 0.5) is empty
      {"count 79.5 continues", 79.5, 3, 0, noise(kChunkBytes), "Simulation stopped due to size mismatch error: 1 ~= 0.",
       79.5, 3},
      // the header completes at position 83 of 83.5 bytes: count 0.5, and frame(1 ... 0.5) is frame(1 ... 0)
      {"countBuffer 0.5, the header at the last position", 0, 0, 0.5, cat({{kHeaderMark, kHeaderMark}, zeros(80), {kHeaderEnd}}),
       kOutOfBounds, 0.5, 3},
  };
  const Bytes p1 = payload(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    ASSERT_EQ(step(cat({header(), p1})), p1);
    mxArray* state = engine().get_sim_state(*block_);
    mxArray* items = mxGetField_700(state, 0, "items");
    const std::pair<size_t, double> counters[] = {{2, c.count}, {3, c.countBuffer}, {4, c.countHeader}};
    for (auto [element, value] : counters) {
      mxArray* replaced = mxGetField_700(items, element, "value");
      mxSetField_730(items, element, "value", mxCreateDoubleScalar(value));
      mxDestroyArray(replaced);
    }
    engine().set_sim_state(*block_, state);
    mxDestroyArray(state);
    try {
      step(c.chunk);
      ADD_FAILURE() << "the step went through";
    } catch (const sim::SimulationError& e) {
      EXPECT_STREQ(e.what(), c.stop);
    }
    EXPECT_EQ(output(*block_), p1);
    EXPECT_EQ(Bytes(buffer(), buffer() + kChunkBytes), c.chunk) << "the append stays written";
    EXPECT_EQ(count(), c.count_after);
    EXPECT_EQ(countHeader(), c.countHeader_after);
  }
}

// Counters as a restored snapshot or the debugger could leave them: each
// step either runs or stops with one of the run-time's texts, and no access
// leaves `buffer` or `frame` (the sanitizer build watches), checks on or off.
TEST_F(StreamAssembler, RestoredCountersNeverLeadOutsideTheArrays) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double counts[] = {-1e300, -0.5, 0, 2.5, 79.5, 80, 1e9, nan};
  const double headers[] = {0, 2, 3, 2.5, nan};
  const double carried[] = {-1e300, -0.5, 0, 2.5, 81.5, 116.5, 117.5, 118, inf, nan};
  const Bytes chunk = cat({{kHeaderEnd, kHeaderMark, kHeaderMark, kHeaderEnd}, payload(3), {kHeaderMark, kHeaderMark, kHeaderEnd}, noise(72)});
  ASSERT_EQ(chunk.size(), 159u);
  const std::string kSizeMismatch = "Simulation stopped due to size mismatch error: ";
  std::map<std::string, int> outcomes;
  for (bool checks : {true, false}) {
    host::runtime().checks_on = checks;
    for (double c : counts) {
      for (double h : headers) {
        for (double b : carried) {
          count() = countHeader() = countBuffer() = 0;
          step(zeros(kChunkBytes));
          host::runtime().reports.clear();
          count() = c;
          countHeader() = h;
          countBuffer() = b;
          for (int k = 0; k < 2; ++k) {
            try {
              step(Bytes(chunk.begin() + 76 * k, chunk.begin() + 76 * k + kChunkBytes));
              ++outcomes["ran"];
            } catch (const sim::SimulationError& e) {
              std::string text = e.what();
              std::string kind = text == kOutOfBounds ? "out of bounds"
                                 : text.rfind(kSizeMismatch, 0) == 0 ? "size mismatch"
                                                                     : text;
              ++outcomes[kind];
            }
          }
        }
      }
    }
  }
  EXPECT_GT(outcomes["ran"], 0);
  EXPECT_GT(outcomes["out of bounds"], 0);
  EXPECT_GT(outcomes["size mismatch"], 0);
  EXPECT_EQ(outcomes.size(), 3u) << "no other stop";
}

// The debugger's view of a step: its lines, and the symbols it can change.
class StreamAssemblerDebug : public StreamAssembler {
 protected:
  void SetUp() override {
    StreamAssembler::SetUp();
    listener_.on_line = [this](const sf_numbers&, int, int line) {
      lines_.push_back(line);
      if (on_line_) on_line_(line);
    };
    listener_.on_entry = [this](const sf_numbers&, int tag, int) { tags_.push_back(tag); };
    host::runtime().listener = &listener_;
  }
  const host::SymbolEntry& symbol(const std::string& name) {
    for (const host::SymbolEntry& e : host::symbol_scopes().back()) {
      if (e.name == name) return e;
    }
    throw std::logic_error("no symbol " + name);
  }
  host::DebugListener listener_;
  std::function<void(int)> on_line_;
  std::vector<int> lines_, tags_;
};

TEST_F(StreamAssemblerDebug, LinesOfEachPath) {
  std::vector<Expected> stream = back_to_back(2);
  const std::vector<int> head = {8, 9, 10, 11, 12, 13, 16, 19};
  const std::vector<int> in_use = {24, 28, 33, 37, 42, 46, 52, 54, 59};
  const std::vector<int> first_use = {24, 25, 28, 29, 33, 34, 37, 38, 42, 43, 46, 47, 52, 54, 59};
  const std::vector<int> header_bytes = {60, 70, 92, 96, 97, 60, 70, 92, 93, 96};
  const std::vector<int> complete = {103, 104, 105, 106, 107, 108, -111};
  const std::vector<int> zero_byte = {60, 70, 92, 96};
  const std::vector<int> rest_to_come = {60, 70, 72, 74, 81, 82, 83, 85, 89};
  const std::vector<int> whole = {60, 70, 72, 74, 75, 76, 77, 78, 89};
  struct Case {
    std::vector<std::vector<int>> parts;
  } cases[] = {
      {{head, first_use, zero_byte, header_bytes, rest_to_come, {103, 111, -111}}},  // header at 2..4, 79 bytes after
      {{head, in_use, {60, 61, 62, 63, 64, 65, 66}, complete}},                      // the continuation
      {{head, in_use, header_bytes, whole, complete}},                               // a whole frame after the header
  };
  for (size_t k = 0; k < stream.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    lines_.clear();
    tags_.clear();
    expect_step(stream[k], *block_);
    std::vector<int> expected;
    for (const auto& p : cases[k].parts) expected.insert(expected.end(), p.begin(), p.end());
    EXPECT_EQ(lines_, expected);
    EXPECT_EQ(tags_, (std::vector<int>{0, 3, 999}));
  }
}

TEST_F(StreamAssemblerDebug, FourteenSymbolsAndEmptyPersistentsOnFirstUse) {
  struct Symbol {
    const char* name;
    bool writable;
  } const expected[] = {{"sizePayload", false}, {"nBytes", false},    {"bytesToRead", true}, {"bytesLeft", true},
                        {"nargin", true},       {"nargout", true},    {"dataIn", false},     {"frameOut", true},
                        {"frame", true},        {"lastFrame", true},  {"count", true},       {"countHeader", true},
                        {"countBuffer", true},  {"buffer", true}};
  bool seen = false;
  on_line_ = [&](int line) {
    if (line != 24) return;
    seen = true;
    const auto& scope = host::symbol_scopes().back();
    ASSERT_EQ(scope.size(), 14u);
    for (int i = 0; i < 14; ++i) {
      EXPECT_EQ(scope[i].name, expected[i].name);
      EXPECT_EQ(scope[i].index, i);
      EXPECT_EQ(scope[i].set != nullptr, expected[i].writable) << expected[i].name;
    }
    mxArray* buffer = symbol("buffer").get(symbol("buffer").address);
    EXPECT_TRUE(mxIsEmpty(buffer)) << "buffer before its first use";
    mxDestroyArray(buffer);
    mxArray* data = symbol("dataIn").get(symbol("dataIn").address);
    EXPECT_EQ(mxGetM(data), 83u);
    EXPECT_EQ(static_cast<const uint8_t*>(mxGetData(data))[0], kHeaderMark);
    mxDestroyArray(data);
  };
  step(cat({header(), payload(1)}));
  EXPECT_TRUE(seen);
}

TEST_F(StreamAssemblerDebug, ANaNBytesToReadStopsTheLoopRangeCheck) {
  on_line_ = [&](int line) {
    if (line != 59) return;
    mxArray* nan = mxCreateDoubleScalar(std::numeric_limits<double>::quiet_NaN());
    symbol("bytesToRead").set(symbol("bytesToRead").address, nan);
    mxDestroyArray(nan);
  };
  try {
    step(zeros(kChunkBytes));
    FAIL() << "the scan ran over a NaN range";
  } catch (const sim::SimulationError& e) {
    // %g prints a NaN as "nan".
    EXPECT_STREQ(e.what(), "Cannot determine the exact number of iterations for a loop with range 1:1:nan.");
  }
  EXPECT_TRUE(host::symbol_scopes().empty()) << "the stop closed the symbol scope";
}

// Coverage of the stream "a header with nothing after it, then a header in
// carried bytes", counted by hand from the positions each step scans:
// kind, point, outcome -> count. The scanned positions: 324 with header
// state 0 and no 171, 3 with 171 in state 0, one other byte in state 1, 3
// with 171 in state 1, one other byte in state 2, 3 completing headers and
// 2 continuations.
constexpr const char* kCoverageStream = "a header with nothing after it, then a header in carried bytes";
using CoverageCounts = std::map<std::tuple<int, int, int>, long>;

CoverageCounts hand_counted_coverage() {
  CoverageCounts expected = {
      {{SF_COV_SCRIPT, 0, 0}, 6},
      {{SF_COV_FOR, 0, 1}, 337}, {{SF_COV_FOR, 0, 0}, 1},
      {{SF_COV_DECISION, 6, 0}, 335}, {{SF_COV_DECISION, 6, 1}, 2},
      {{SF_COV_DECISION, 7, 0}, 332}, {{SF_COV_DECISION, 7, 1}, 3},
      {{SF_COV_DECISION, 8, 0}, 2}, {{SF_COV_DECISION, 8, 1}, 1},
      {{SF_COV_DECISION, 9, 0}, 1}, {{SF_COV_DECISION, 9, 1}, 1},
      {{SF_COV_DECISION, 10, 0}, 329}, {{SF_COV_DECISION, 10, 1}, 3},
      {{SF_COV_DECISION, 11, 0}, 329}, {{SF_COV_DECISION, 11, 1}, 3},
      {{SF_COV_DECISION, 12, 0}, 3}, {{SF_COV_DECISION, 12, 1}, 3},
      {{SF_COV_CONDITION, 0, 0}, 335}, {{SF_COV_CONDITION, 0, 1}, 2},
      {{SF_COV_CONDITION, 1, 1}, 2},
      {{SF_COV_CONDITION, 2, 0}, 331}, {{SF_COV_CONDITION, 2, 1}, 4},
      {{SF_COV_CONDITION, 3, 0}, 1}, {{SF_COV_CONDITION, 3, 1}, 3},
      {{SF_COV_CONDITION, 4, 0}, 328}, {{SF_COV_CONDITION, 4, 1}, 4},
      {{SF_COV_CONDITION, 5, 0}, 1}, {{SF_COV_CONDITION, 5, 1}, 3},
      {{SF_COV_CONDITION, 6, 0}, 5}, {{SF_COV_CONDITION, 6, 1}, 327},
      {{SF_COV_CONDITION, 7, 0}, 324}, {{SF_COV_CONDITION, 7, 1}, 3},
      {{SF_COV_MCDC, 0, 0}, 335}, {{SF_COV_MCDC, 0, 1}, 2},
      {{SF_COV_MCDC, 1, 0}, 332}, {{SF_COV_MCDC, 1, 1}, 3},
      {{SF_COV_MCDC, 2, 0}, 329}, {{SF_COV_MCDC, 2, 1}, 3},
      {{SF_COV_MCDC, 3, 0}, 329}, {{SF_COV_MCDC, 3, 1}, 3},
  };
  for (int d = 0; d < 6; ++d) {  // first use: empty in the first step only
    expected[{SF_COV_DECISION, d, 1}] = 1;
    expected[{SF_COV_DECISION, d, 0}] = 5;
  }
  return expected;
}

TEST_F(StreamAssembler, CoverageOfAStream) {
  host::runtime().coverage.clear();
  host::runtime().coverage_on = true;
  run(stream_case(kCoverageStream));
  CoverageCounts seen;
  for (const auto& [key, n] : host::runtime().coverage) {
    EXPECT_EQ(std::get<4>(key), 0) << "script 0";
    seen[{std::get<3>(key), std::get<5>(key), std::get<6>(key)}] += n;
  }
  EXPECT_EQ(seen, hand_counted_coverage());
}

// Every point the chart registers, by kind and number, with the script
// line its statement reports: the six first uses, the scan, its four
// tests (conditions and compound decisions on their test's line), the
// payload's tests and the completion.
std::map<std::pair<std::string, int>, int> registered_points() {
  std::map<std::pair<std::string, int>, int> lines = {{{"function", 0}, 1}, {{"loop", 0}, 59}};
  const int decision_lines[] = {24, 28, 33, 37, 42, 46, 60, 70, 74, 82, 92, 96, 103};
  for (int d = 0; d < 13; ++d) lines[{"decision", d}] = decision_lines[d];
  const int test_lines[] = {60, 70, 92, 96};
  for (int c = 0; c < 4; ++c) {
    lines[{"compound decision", c}] = test_lines[c];
    lines[{"condition", 2 * c}] = lines[{"condition", 2 * c + 1}] = test_lines[c];
  }
  return lines;
}

const std::map<std::string, int> kKindCodes = {{"function", SF_COV_SCRIPT},   {"decision", SF_COV_DECISION},
                                               {"condition", SF_COV_CONDITION}, {"compound decision", SF_COV_MCDC},
                                               {"loop", SF_COV_FOR}};

// The report of the same stream: every registered point, reached or not,
// with the hand counts; totals per kind; the combinations of conditions.
// Condition 1 (count < sizePayload) never fails: the combination "TF" of
// compound decision 0 is never seen, so condition 1 is never shown to
// decide it alone.
TEST_F(StreamAssembler, CoverageReportOfAStream) {
  host::runtime().coverage[{99, 1, 1, SF_COV_FOR, 0, 0, 1}] = 5;  // left by an earlier run in the process
  sim::set_coverage_recording(true);
  EXPECT_TRUE(host::runtime().coverage.empty()) << "a recording run counts afresh";
  run(stream_case(kCoverageStream));
  nlohmann::ordered_json report = sim::coverage_report();
  sim::set_coverage_recording(false);
  ASSERT_EQ(report["blocks"].size(), 1u);
  const auto& block = report["blocks"][0];
  EXPECT_EQ(block["block"], block_->path());
  EXPECT_EQ(block["machine"], "Brimlow");
  EXPECT_EQ(block["chart"], 6);
  EXPECT_EQ(block["function"], "eML_blk_kernel");
  std::map<std::pair<std::string, int>, int> lines;
  CoverageCounts counts, expected = hand_counted_coverage();
  for (const auto& p : block["points"]) {
    lines[{p["kind"], p["number"]}] = p["line"];
    for (size_t k = 0; k < p["outcomes"].size(); ++k) {
      std::tuple<int, int, int> key{kKindCodes.at(p["kind"]), p["number"], static_cast<int>(k)};
      counts[key] = p["outcomes"][k]["count"];
      expected.try_emplace(key, 0);  // an outcome never reached
    }
  }
  EXPECT_EQ(lines, registered_points());
  EXPECT_EQ(counts, expected);
  const auto& totals = block["totals"];
  EXPECT_EQ(totals["decision"], nlohmann::ordered_json({{"outcomes", 26}, {"reached", 26}, {"percent", 100.0}}));
  EXPECT_EQ(totals["condition"], nlohmann::ordered_json({{"outcomes", 16}, {"reached", 15}, {"percent", 93.75}}));
  EXPECT_EQ(totals["compound decision"],
            nlohmann::ordered_json({{"outcomes", 8}, {"reached", 8}, {"percent", 100.0}, {"conditions", 8},
                                    {"conditions_shown", 7}, {"conditions_percent", 87.5}}));
  EXPECT_EQ(totals["loop"], nlohmann::ordered_json({{"outcomes", 2}, {"reached", 2}, {"percent", 100.0}}));
  EXPECT_EQ(report["totals"], totals) << "one block";
  for (const auto& p : block["points"]) {
    if (p["kind"] != "compound decision" || p["number"] != 0) continue;
    EXPECT_EQ(p["combinations"], nlohmann::ordered_json::parse(R"([
        {"conditions": "F-", "outcome": "false", "count": 335},
        {"conditions": "TT", "outcome": "true", "count": 2}])"));
    EXPECT_EQ(p["conditions_shown"], nlohmann::ordered_json({0}));
  }
}

TEST_F(StreamAssembler, CoverageShowListsTheOutcomesNeverReached) {
  sim::set_coverage_recording(true);
  run(stream_case(kCoverageStream));
  std::string path =
      std::filesystem::temp_directory_path() / ("brimlow-coverage-" + std::to_string(getpid()) + ".json");
  sim::write_coverage_file(path);
  sim::set_coverage_recording(false);
  auto r = testing_support::run_process({testing_support::brimlow(), "coverage", "show", path});
  std::filesystem::remove(path);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"Decision outcomes reached:100.00% of 26\n", "Condition outcomes reached:93.75% of 16\n",
                           "Conditions shown to decide their compound decision alone:87.50% of 8\n",
                           "Loop outcomes reached:100.00% of 2\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  std::string unreached = r.out.substr(r.out.find("Never reached:\n"));
  EXPECT_EQ(unreached,
            "Never reached:\n"
            "  line 60: condition 1 never false (of compound decision 0)\n"
            "  line 60: compound decision 0: condition 1 never shown to decide the outcome alone (combinations seen: "
            "F- false 335, TT true 2)\n\n");
}

// A run that stops still writes its report: the stopping step entered the
// body before its append ran past the buffer.
TEST(StreamAssemblerCoverage, TheReportIsWrittenWhenTheRunStops) {
  std::string input;
  std::vector<Expected> steps = growth_to(118);
  for (const Expected& e : steps) input.append(e.chunk.begin(), e.chunk.end());
  input.append(kChunkBytes, '\x01');
  std::string path = std::filesystem::temp_directory_path() / ("brimlow-stop-" + std::to_string(getpid()) + ".json");
  auto r = testing_support::run_process(
      {testing_support::brimlow(), "block", "Brimlow", "6", "--out", "/dev/null", "--coverage", path}, input);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), kOutOfBounds);
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << "no report after the stop";
  nlohmann::json report = nlohmann::json::parse(in);
  std::filesystem::remove(path);
  const auto& entry = report["blocks"][0]["points"][0];
  EXPECT_EQ(entry["kind"], "function");
  EXPECT_EQ(entry["outcomes"][0]["count"], steps.size() + 1);
}

TEST_F(StreamAssembler, TwoBlocksAssembleIndependently) {
  reset_engine();
  sim::Block* first = &engine().add_block(chart_block("Brimlow", 6, "Model/First/Chart"));
  sim::Block* other = &engine().add_block(chart_block("Brimlow", 6, "Model/Second/Chart"));
  block_ = first;
  engine().start();
  std::vector<Expected> a = back_to_back(4);
  std::vector<Expected> b = stream_case("171 5 171 9 170 is a header");
  b.push_back({cat({header(), payload(9)}), payload(9), 0, 0, 0});
  b.push_back({zeros(kChunkBytes), payload(9), 0, 0, 0});
  ASSERT_EQ(a.size(), 5u);
  ASSERT_EQ(b.size(), 5u);
  for (size_t k = 0; k < a.size() && !HasFailure(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    std::memcpy(first->input(0), a[k].chunk.data(), kChunkBytes);
    std::memcpy(other->input(0), b[k].chunk.data(), kChunkBytes);
    engine().step();
    for (auto [block, e] : {std::pair{first, &a[k]}, std::pair{other, &b[k]}}) {
      EXPECT_EQ(output(*block), e->out) << block->path();
      EXPECT_EQ(number(*block, 12), e->countBuffer) << block->path();
      EXPECT_EQ(number(*block, 10), e->countHeader) << block->path();
    }
  }
}

TEST_F(StreamAssembler, ASteadyStateStepAllocatesNothing) {
  const Bytes p = payload(4);
  const Bytes chunk = cat({part(p, 80, 80), header(), part(p, 1, 79)});  // one frame per step, 82 carried
  for (int k = 0; k < 3; ++k) step(chunk);
  ASSERT_EQ(countBuffer(), 82);
  testing_support::AllocationCount allocations;
  for (int k = 0; k < 100; ++k) engine().step();
  EXPECT_EQ(allocations.count(), 0u);
  EXPECT_EQ(output(*block_), p);
}

}  // namespace
