// The link charts take one road when nobody listens and another when a
// debugger or the coverage recorder does: both give the same outputs, the
// same saved state and the same stops, and a listener that arrives during
// a step hears nothing of that step and every step after it whole.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "host/runtime/service_trace.h"
#include "sf_runtime.h"
#include "tests/support/link_capture.h"
#include "tests/support/module_fixture.h"

using namespace testing_support;

namespace {


// A byte that is a header byte often enough to start and break headers.
uint8_t link_byte(std::mt19937_64& random) {
  uint64_t r = random();
  if (r % 5 == 0) return kHeaderMark;
  if (r % 5 == 1) return kHeaderEnd;
  return static_cast<uint8_t>(r >> 8);
}

// A link stream of at least `length` bytes: whole frames whose payloads hold
// header bytes, stray bytes, headers with bytes between their bytes, and
// headers cut short.
Bytes link_stream(std::mt19937_64& random, size_t length) {
  Bytes s;
  while (s.size() < length) {
    int kind = static_cast<int>(random() % 8);
    if (kind <= 3) {
      s.insert(s.end(), {kHeaderMark, kHeaderMark, kHeaderEnd});
      for (int k = 0; k < 80; ++k) s.push_back(link_byte(random));
    } else if (kind <= 5) {
      for (int k = static_cast<int>(random() % 40); k >= 0; --k) s.push_back(link_byte(random));
    } else if (kind == 6) {
      s.insert(s.end(), {kHeaderMark, 5, kHeaderMark, 9, kHeaderEnd});
    } else {
      s.insert(s.end(), {kHeaderMark, kHeaderMark});
    }
  }
  return s;
}

// What one block put out in each step (or the stop it ended with), and its
// saved state every few steps and after the last.
struct Trace {
  std::vector<Bytes> outputs;
  std::vector<std::string> stops;
  std::vector<mxArray*> states;
  ~Trace() {
    for (mxArray* a : states) mxDestroyArray(a);
  }
};

struct LinkChart {
  int chart;
  size_t in_bytes, out_bytes;
};
constexpr LinkChart kLinkCharts[] = {{5, 80, 80}, {6, kChunkBytes, 80}, {7, 33 * 8, 33 * 8}};

// Who listens in step k.
struct Listening {
  const char* name;
  std::function<bool(int)> debugger, coverage;
};

class QuietAndHeardSteps : public ModuleTest {
 protected:
  void TearDown() override {
    host::service_listener = nullptr;
    ModuleTest::TearDown();
  }

  // The chart's block fed the inputs one step each, with the listeners that
  // `who` names attached for each step.
  void run(const LinkChart& c, const Bytes& inputs, const Listening& who, Trace& trace) {
    reset_engine();
    host::runtime().coverage.clear();
    sim::Block& block = engine().add_block(chart_block("Brimlow", c.chart));
    engine().start();
    host::DebugListener debugger;
    long heard = 0;
    debugger.on_line = [&](const sf_numbers&, int, int) { ++heard; };
    debugger.on_entry = [&](const sf_numbers&, int, int) { ++heard; };
    int steps = static_cast<int>(inputs.size() / c.in_bytes);
    for (int k = 0; k < steps; ++k) {
      host::runtime().listener = who.debugger(k) ? &debugger : nullptr;
      host::runtime().coverage_on = who.coverage(k);
      std::memcpy(block.input(0), inputs.data() + c.in_bytes * k, c.in_bytes);
      trace.stops.push_back(testing_support::simulation_error_of([&] { engine().step(); }));
      auto* out = static_cast<const uint8_t*>(block.output(1));
      trace.outputs.emplace_back(out, out + c.out_bytes);
      host::runtime().listener = nullptr;
      host::runtime().coverage_on = false;
      if (k % 97 == 0 || k + 1 == steps) trace.states.push_back(engine().get_sim_state(block));
    }
    if (who.debugger(0)) {
      EXPECT_GT(heard, 0) << "the debugger heard the steps";
    }
    if (who.coverage(0)) {
      EXPECT_FALSE(host::runtime().coverage.empty()) << "the recorder counted the steps";
    }
  }
};

Bytes inputs_of(const LinkChart& c, std::mt19937_64& random, int steps) {
  size_t length = c.in_bytes * static_cast<size_t>(steps);
  if (c.chart == 6) {
    Bytes s = link_stream(random, length);
    s.resize(length);
    return s;
  }
  Bytes b(length);
  for (auto& x : b) x = link_byte(random);
  return b;
}

TEST_F(QuietAndHeardSteps, EveryRoadGivesTheSameOutputsStateAndStops) {
  const Listening roads[] = {
      {"a debugger", [](int) { return true; }, [](int) { return false; }},
      {"the coverage recorder", [](int) { return false; }, [](int) { return true; }},
      {"both, every third step", [](int k) { return k % 3 == 0; }, [](int k) { return k % 3 == 0; }},
  };
  const Listening nobody = {"nobody", [](int) { return false; }, [](int) { return false; }};
  for (const LinkChart& c : kLinkCharts) {
    SCOPED_TRACE("chart " + std::to_string(c.chart));
    std::mt19937_64 random(1600 + c.chart);
    Bytes inputs = inputs_of(c, random, 1500);
    Trace quiet;
    run(c, inputs, nobody, quiet);
    int changes = 0;
    for (size_t k = 1; k < quiet.outputs.size(); ++k) changes += quiet.outputs[k] != quiet.outputs[k - 1];
    EXPECT_GT(changes, 500) << "the inputs give new outputs in most steps";
    for (const Listening& who : roads) {
      SCOPED_TRACE(who.name);
      Trace heard;
      run(c, inputs, who, heard);
      ASSERT_EQ(heard.outputs.size(), quiet.outputs.size());
      for (size_t k = 0; k < quiet.outputs.size(); ++k) {
        ASSERT_EQ(heard.stops[k], quiet.stops[k]) << "step " << k + 1;
        ASSERT_EQ(heard.outputs[k], quiet.outputs[k]) << "step " << k + 1;
      }
      ASSERT_EQ(heard.states.size(), quiet.states.size());
      for (size_t k = 0; k < quiet.states.size(); ++k)
        EXPECT_TRUE(host_arrays_equal(heard.states[k], quiet.states[k])) << "saved state " << k;
    }
  }
}

// One poll after each pass of the body's loop that does not end it, counted
// by hand: ten values, 33 values, 83 positions of a chunk without 171, and
// positions 1 and 2 of a frame whose header completes at position 3.
TEST_F(QuietAndHeardSteps, ThePollsOfAStepAreTheSameOnEveryRoad) {
  Bytes frame = {kHeaderMark, kHeaderMark, kHeaderEnd};
  frame.resize(kChunkBytes, 7);
  struct Case {
    LinkChart chart;
    Bytes input;
    long polls;
  } const cases[] = {{kLinkCharts[0], Bytes(80, 9), 10},
                     {kLinkCharts[1], Bytes(kChunkBytes, 0), kChunkBytes},
                     {kLinkCharts[1], frame, 2},
                     {kLinkCharts[2], Bytes(33 * 8, 9), 33}};
  for (const Case& c : cases) {
    for (bool listened : {false, true}) {
      SCOPED_TRACE("chart " + std::to_string(c.chart.chart) + (listened ? ", listened to" : ", nobody listening"));
      reset_engine();
      sim::Block& block = engine().add_block(chart_block("Brimlow", c.chart.chart));
      engine().start();
      host::DebugListener debugger;
      host::runtime().listener = listened ? &debugger : nullptr;
      host::runtime().coverage_on = listened;
      std::memcpy(block.input(0), c.input.data(), c.input.size());
      long before = host::interrupt_polls();
      engine().step();
      EXPECT_EQ(host::interrupt_polls() - before, c.polls);
      host::runtime().listener = nullptr;
      host::runtime().coverage_on = false;
    }
  }
}

double processor_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The services a step called that a listener hears: hooks, scopes, coverage.
bool is_hook(const std::string& call) {
  for (const char* hook : {"sf_line_hook", "sf_chart_entry_hook", "sf_data_change_report", "sf_symbol_scope",
                           "sf_cov_hit"}) {
    if (call.rfind(hook, 0) == 0) return true;
  }
  return false;
}

// The interrupt poll's slow road runs "drawnow" once 0.3 s of processor time
// have passed; here its call attaches a debugger and turns the coverage
// recorder on, in the middle of a step that began with nobody listening.
TEST_F(QuietAndHeardSteps, AListenerAttachedDuringAStepHearsFromTheNextStepWhole) {
  struct Case {
    LinkChart chart;
    int first_line, last_line;
  } const cases[] = {{kLinkCharts[0], 5, -10}, {kLinkCharts[1], 8, -111}, {kLinkCharts[2], 5, -11}};
  for (const Case& c : cases) {
    SCOPED_TRACE("chart " + std::to_string(c.chart.chart));
    reset_engine();
    sim::Block& block = engine().add_block(chart_block("Brimlow", c.chart.chart));
    engine().start();
    std::memset(block.input(0), 0, c.chart.in_bytes);  // chart 6 then scans every position
    engine().step();

    host::DebugListener debugger;
    std::vector<std::string> calls;
    bool attached = false;
    host::ServiceListener trace = [&](const std::string& call) {
      calls.push_back(call);
      if (attached || call != "mexCallMATLAB(drawnow)") return;
      attached = true;
      host::runtime().listener = &debugger;
      host::runtime().coverage_on = true;
    };
    host::service_listener = &trace;
    for (double start = processor_seconds(); processor_seconds() - start < 0.31;) {
    }
    __atomic_store_n(&sf_switches.drawnow_due, 1, __ATOMIC_RELAXED);
    engine().step();
    ASSERT_TRUE(attached) << "the step's first poll ran drawnow";
    std::vector<std::string> hooks;
    for (const std::string& call : calls) {
      if (is_hook(call)) hooks.push_back(call);
    }
    EXPECT_EQ(hooks, std::vector<std::string>{}) << "the step stayed quiet to its end";
    EXPECT_TRUE(host::runtime().coverage.empty());
    EXPECT_TRUE(host::symbol_scopes().empty());

    calls.clear();
    engine().step();
    std::vector<std::string> entries, scopes, lines;
    for (const std::string& call : calls) {
      if (call.rfind("sf_chart_entry_hook", 0) == 0) entries.push_back(call);
      std::string name = call.substr(0, call.find('('));
      if (name == "sf_symbol_scope_push" || name == "sf_symbol_scope_pop") scopes.push_back(name);
      if (call.rfind("sf_line_hook", 0) == 0) lines.push_back(call);
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"sf_chart_entry_hook(tag 0)", "sf_chart_entry_hook(tag 3)",
                                                 "sf_chart_entry_hook(tag 999)"}));
    EXPECT_EQ(scopes, (std::vector<std::string>{"sf_symbol_scope_push", "sf_symbol_scope_pop"}));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "sf_line_hook(line " + std::to_string(c.first_line) + ")");
    EXPECT_EQ(lines.back(), "sf_line_hook(line " + std::to_string(c.last_line) + ")");
    long script_entries = 0;
    for (const auto& [key, n] : host::runtime().coverage) {
      if (std::get<3>(key) == SF_COV_SCRIPT) script_entries += n;
    }
    EXPECT_EQ(script_entries, 1) << "the next step is covered from its entry";
    host::service_listener = nullptr;
    host::runtime().listener = nullptr;
    host::runtime().coverage_on = false;
    host::runtime().coverage.clear();
  }
}

// Charts 5 and 7 put out each 8-byte group of their input in reverse order.
Bytes groups_reversed(const Bytes& in) {
  Bytes out(in.size());
  for (size_t g = 0; g < in.size(); g += 8)
    for (size_t b = 0; b < 8; ++b) out[g + b] = in[g + 7 - b];
  return out;
}

// A user interrupt waiting as a step begins stops it at its first poll; one
// that the drawnow of the first poll requests stops it at its second, after
// the first value is made. Either way, on either road, the output keeps what
// the step before wrote, and the step after writes its own.
TEST_F(QuietAndHeardSteps, AStepStoppedInItsLoopLeavesTheOutputOfTheStepBefore) {
  for (const LinkChart& c : {kLinkCharts[0], kLinkCharts[2]}) {
    for (int stop_at : {1, 2}) {
      for (bool heard : {false, true}) {
        SCOPED_TRACE("chart " + std::to_string(c.chart) + ", poll " + std::to_string(stop_at) +
                     (heard ? ", heard" : ", quiet"));
        reset_engine();
        sim::Block& block = engine().add_block(chart_block("Brimlow", c.chart));
        engine().start();
        std::mt19937_64 random(1700 + c.chart);
        Bytes inputs = inputs_of(c, random, 3);
        auto step_with = [&](int k) {
          std::memcpy(block.input(0), inputs.data() + c.in_bytes * k, c.in_bytes);
          return testing_support::simulation_error_of([&] { engine().step(); });
        };
        auto output = [&] {
          auto* out = static_cast<const uint8_t*>(block.output(1));
          return Bytes(out, out + c.out_bytes);
        };
        auto input = [&](int k) {
          return Bytes(inputs.begin() + c.in_bytes * k, inputs.begin() + c.in_bytes * (k + 1));
        };
        ASSERT_EQ(step_with(0), "");
        ASSERT_EQ(output(), groups_reversed(input(0)));

        int drawnows = 0;
        host::ServiceListener trace = [&](const std::string& call) {
          if (call != "mexCallMATLAB(drawnow)") return;
          ++drawnows;
          host::request_user_interrupt();
        };
        if (stop_at == 1) {
          host::request_user_interrupt();
        } else {
          host::service_listener = &trace;
          for (double start = processor_seconds(); processor_seconds() - start < 0.31;) {
          }
          __atomic_store_n(&sf_switches.drawnow_due, 1, __ATOMIC_RELAXED);
        }
        host::DebugListener debugger;
        host::runtime().listener = heard ? &debugger : nullptr;
        host::runtime().coverage_on = heard;
        long before = host::interrupt_polls();
        EXPECT_EQ(step_with(1), "Simulation interrupted by the user.");
        EXPECT_EQ(host::interrupt_polls() - before, stop_at);
        host::runtime().listener = nullptr;
        host::runtime().coverage_on = false;
        host::service_listener = nullptr;
        EXPECT_EQ(drawnows, stop_at - 1);
        EXPECT_EQ(output(), groups_reversed(input(0)));

        ASSERT_EQ(step_with(2), "");
        EXPECT_EQ(output(), groups_reversed(input(2)));
      }
    }
  }
}

}  // namespace
