// Chart 6 holds its counters in registers when nobody listens and stores
// them back where the step can stop or be looked at. These cases look for
// any way that road could leave the block otherwise than the heard road,
// whose statements read and write the work vectors themselves: restored
// counters of every kind, a user interrupt in the scan, and a drawnow in
// the scan that reads or changes the counters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "host/runtime/service_trace.h"
#include "sf_runtime.h"
#include "tests/support/link_capture.h"
#include "tests/support/module_fixture.h"

using namespace testing_support;

namespace {

enum : int { kFrameVector = 4, kLastFrameVector = 6, kCount = 8, kCountHeader = 10, kCountBuffer = 12, kBufferVector = 14 };

Bytes payload() {
  Bytes p;
  for (int j = 0; j < 80; ++j) p.push_back(static_cast<uint8_t>(j * 7 + 3));
  return p;
}
Bytes chunk_of(std::initializer_list<uint8_t> head, const Bytes& rest) {
  Bytes c(head);
  c.insert(c.end(), rest.begin(), rest.end());
  c.resize(kChunkBytes, 0);
  return c;
}

// Every byte of a block's persistent work vectors and its output.
Bytes block_bytes(sim::Block& b) {
  Bytes all;
  for (int index = kFrameVector; index < ssGetNumDWork(b.record()); ++index) {
    size_t size = ssGetDWorkDataType(b.record(), index) == SS_DOUBLE ? sizeof(double) : 1;
    auto* p = static_cast<const uint8_t*>(ssGetDWork(b.record(), index));
    all.insert(all.end(), p, p + size * static_cast<size_t>(ssGetDWorkWidth(b.record(), index)));
  }
  auto* out = static_cast<const uint8_t*>(b.output(1));
  all.insert(all.end(), out, out + 80);
  return all;
}

double& number(sim::Block& b, int index) { return *static_cast<double*>(ssGetDWork(b.record(), index)); }

// What the steps of one road ended with: each stop and the block's bytes after it.
struct Outcome {
  std::vector<std::string> stops;
  std::vector<Bytes> states;
};

class StreamAssemblerRoads : public ModuleTest {
 protected:
  void TearDown() override {
    host::service_listener = nullptr;
    host::runtime().listener = nullptr;
    ModuleTest::TearDown();
  }
  sim::Block& fresh_block() {
    reset_engine();
    sim::Block& b = engine().add_block(chart_block("Brimlow", 6));
    engine().start();
    std::memset(b.input(0), 0, kChunkBytes);
    engine().step();  // the first use gives every variable its value
    return b;
  }
  // Who listens: nobody (the quiet road) or a debugger (the heard road).
  void listen(bool heard) { host::runtime().listener = heard ? &debugger_ : nullptr; }
  std::string step(sim::Block& b, const Bytes& chunk) {
    std::memcpy(b.input(0), chunk.data(), kChunkBytes);
    return testing_support::simulation_error_of([&] { engine().step(); });
  }
  host::DebugListener debugger_;
};

struct Counters {
  double count, countHeader, countBuffer;
};

// Counters as a restored snapshot or the debugger could leave them, then
// chunks that continue, complete and start frames: every road stops alike,
// and leaves every byte of the block alike after each step, stopped or not.
TEST_F(StreamAssemblerRoads, RestoredCountersLeaveTheSameBytesOnEveryRoad) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const Counters cases[] = {
      {0, 0, 0},     {79, 3, 0},    {2, 3, 82},     {0, 2, 117},  {0, 1, 117},    {0, 0, 118},   {0, 0, 150},
      {0, 3, 200},   {80, 3, 5},    {0, 3, 0},      {0, -0.0, 4}, {-0.0, 3, 10},  {40, 3, -0.0}, {0, 2, -0.0},
      {79.5, 3, 0},  {0, 2, 0.5},   {0, 2.5, 3},    {0, 4, 3},    {81, 3, 1},     {-1, 3, 1},    {0, 0, -1},
      {0, 0, 201},   {nan, 3, 0},   {0, nan, 0},    {0, 0, nan},  {1e9, 3, 2},
      {inf, 3, 0},   {0, -inf, 1},  {0, 0, tiny},   {tiny, 3, 1}, {80, 3.0000000000000004, 0},
  };
  const Bytes chunks[] = {chunk_of({7, kHeaderMark, kHeaderMark, kHeaderEnd}, payload()), chunk_of({kHeaderMark, kHeaderMark, 9, kHeaderEnd}, payload()),
                          chunk_of({kHeaderEnd, kHeaderMark, 5, kHeaderMark}, {})};
  bool stopped = false, ran = false;
  for (const Counters& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count) + ", countHeader " + std::to_string(c.countHeader) +
                 ", countBuffer " + std::to_string(c.countBuffer) + (std::signbit(c.countBuffer) ? " (negative)" : ""));
    Outcome roads[2];
    for (bool heard : {false, true}) {
      sim::Block& b = fresh_block();
      number(b, kCount) = c.count;
      number(b, kCountHeader) = c.countHeader;
      number(b, kCountBuffer) = c.countBuffer;
      listen(heard);
      for (const Bytes& chunk : chunks) {
        roads[heard].stops.push_back(step(b, chunk));
        roads[heard].states.push_back(block_bytes(b));
      }
      listen(false);
    }
    for (size_t k = 0; k < roads[0].stops.size(); ++k) {
      EXPECT_EQ(roads[0].stops[k], roads[1].stops[k]) << "step " << k + 1;
      EXPECT_EQ(roads[0].states[k], roads[1].states[k]) << "the block's bytes after step " << k + 1;
      (roads[0].stops[k].empty() ? ran : stopped) = true;
    }
  }
  EXPECT_TRUE(stopped) << "some cases stop a step";
  EXPECT_TRUE(ran) << "some cases run a step through";
}

// A quiet step knows its counters by the bits it stored back last. A quiet
// step leaves a header complete with 76 payload bytes taken (count 76,
// countHeader 3, countBuffer 0); then one counter is set as a snapshot or a
// debugger could leave it, the other two still as that step stored them,
// and the next steps, quiet or heard, stop alike and leave every byte of
// the block alike.
TEST_F(StreamAssemblerRoads, AQuietStepTakesACounterSetSinceTheLastQuietStepAsTheBlockHoldsIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    int index;
    double value;
  } settings[] = {{kCount, 75.5},         {kCount, -0.0},        {kCount, 81},          {kCount, nan},
                  {kCount, 1e9},          {kCount, 76},          {kCountHeader, 2.5},   {kCountHeader, 4},
                  {kCountHeader, -0.0},   {kCountHeader, nan},   {kCountBuffer, 0.5},   {kCountBuffer, -0.0},
                  {kCountBuffer, 201},    {kCountBuffer, 117.5}, {kCountBuffer, -1}};
  const Bytes begun = chunk_of({0, 0, 0, 0, kHeaderMark, kHeaderMark, kHeaderEnd}, payload());
  const Bytes chunks[] = {chunk_of({}, payload()), chunk_of({kHeaderMark, kHeaderMark, kHeaderEnd}, payload())};
  int stops = 0;
  for (const auto& setting : settings) {
    SCOPED_TRACE("work vector " + std::to_string(setting.index) + " set to " + std::to_string(setting.value));
    // The block's stops and bytes after each chunk, the setting's steps on one road.
    auto road = [&](bool heard) {
      Outcome o;
      sim::Block& b = fresh_block();
      EXPECT_EQ(step(b, begun), "");
      EXPECT_EQ(number(b, kCount), 76);
      EXPECT_EQ(number(b, kCountHeader), 3);
      EXPECT_EQ(number(b, kCountBuffer), 0);
      number(b, setting.index) = setting.value;
      listen(heard);
      for (const Bytes& chunk : chunks) {
        o.stops.push_back(step(b, chunk));
        o.states.push_back(block_bytes(b));
      }
      listen(false);
      return o;
    };
    const Outcome quiet = road(false), heard = road(true);
    EXPECT_EQ(quiet.stops, heard.stops);
    for (size_t k = 0; k < quiet.states.size(); ++k) EXPECT_EQ(quiet.states[k], heard.states[k]) << "after step " << k + 1;
    stops += !quiet.stops.front().empty();
  }
  EXPECT_GT(stops, 0) << "some settings stop a step";
  EXPECT_LT(stops, static_cast<int>(std::size(settings))) << "some settings let a step run through";
}

// Position 1 is the first header byte; the user interrupt waiting stops the
// step at the poll after it, with countHeader 1 as that position's
// statements left it and the chunk appended.
TEST_F(StreamAssemblerRoads, AUserInterruptInTheScanLeavesWhatTheStatementsWrote) {
  const Bytes chunk = chunk_of({kHeaderMark}, {});
  for (bool heard : {false, true}) {
    SCOPED_TRACE(heard ? "heard" : "quiet");
    sim::Block& b = fresh_block();
    number(b, kCountBuffer) = 2;
    listen(heard);
    host::request_user_interrupt();
    EXPECT_EQ(step(b, chunk), "Simulation interrupted by the user.");
    listen(false);
    EXPECT_EQ(number(b, kCountHeader), 0) << "position 1 is a carried 0";
    auto* buffer = static_cast<const uint8_t*>(ssGetDWork(b.record(), kBufferVector));
    EXPECT_EQ(Bytes(buffer + 2, buffer + 2 + kChunkBytes), chunk);
    number(b, kCountBuffer) = 0;
    host::request_user_interrupt();
    listen(heard);
    EXPECT_EQ(step(b, chunk), "Simulation interrupted by the user.");
    listen(false);
    EXPECT_EQ(number(b, kCountHeader), 1);
    EXPECT_EQ(number(b, kCountBuffer), 0);
    EXPECT_EQ(number(b, kCount), 0);
  }
}

double processor_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The chunk 171 0 170 and 80 payload bytes. The step's first poll runs
// "drawnow" (0.3 s of processor time have passed): there the counters are
// as position 1 left them, and what drawnow changes in them the rest of the
// step works with, on either road. Unchanged, 170 in header state 1 changes
// nothing (the payload's one 171, its byte 25, then makes the state 2);
// header state 2 makes position 3 complete the header with
// exactly 80 bytes after it, so the step puts out the payload; 2.5 is no
// header state, and the scan runs to its end.
TEST_F(StreamAssemblerRoads, ADrawnowInTheScanSeesAndChangesTheCountersAsTheStatementsLeftThem) {
  const Bytes chunk = chunk_of({kHeaderMark, 0, kHeaderEnd}, payload());
  struct Case {
    const char* name;
    double set_to;  // countHeader during drawnow; NaN: left alone
    double countHeader_after, count_after;
    Bytes out;
  } const cases[] = {
      {"left alone", std::numeric_limits<double>::quiet_NaN(), 2, 0, Bytes(80, 0)},
      {"set to 2", 2, 0, 0, payload()},
      {"set to 2.5", 2.5, 2.5, 0, Bytes(80, 0)},
  };
  for (const Case& c : cases) {
    for (bool heard : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (heard ? ", heard" : ", quiet"));
      sim::Block& b = fresh_block();
      double seen = -1;
      bool ran = false;
      host::ServiceListener trace = [&](const std::string& call) {
        if (ran || call != "mexCallMATLAB(drawnow)") return;
        ran = true;
        seen = number(b, kCountHeader);
        if (!std::isnan(c.set_to)) number(b, kCountHeader) = c.set_to;
      };
      host::service_listener = &trace;
      for (double start = processor_seconds(); processor_seconds() - start < 0.31;) {
      }
      __atomic_store_n(&sf_switches.drawnow_due, 1, __ATOMIC_RELAXED);
      listen(heard);
      EXPECT_EQ(step(b, chunk), "");
      listen(false);
      host::service_listener = nullptr;
      ASSERT_TRUE(ran) << "the first poll ran drawnow";
      EXPECT_EQ(seen, 1) << "drawnow sees what position 1 wrote";
      EXPECT_EQ(number(b, kCountHeader), c.countHeader_after);
      EXPECT_EQ(number(b, kCount), c.count_after);
      auto* out = static_cast<const uint8_t*>(b.output(1));
      EXPECT_EQ(Bytes(out, out + 80), c.out);
    }
  }
}

}  // namespace
