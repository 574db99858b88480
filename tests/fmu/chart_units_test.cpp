// Each chart's unit, driven by an importer over the same inputs as
// `brimlow block`, gives the same outputs bit for bit; a state saved half
// way, serialized, and resumed in a new instance gives the rest of the run.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "tests/support/fmu_unit.h"
#include "tests/support/telemetry.h"

using namespace testing_support;

namespace {

std::string doubles(const std::vector<double>& values) {
  std::string s(values.size() * 8, '\0');
  std::memcpy(s.data(), values.data(), s.size());
  return s;
}

std::string capture() {
  std::ifstream in(std::string(BRIMLOW_SOURCE_DIR) + "/models/capture.bin", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str().substr(0, s.str().size() / 83 * 83);
}

std::string frames(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) {
    Payload p = encode_payload(telemetry(k));
    s.append(reinterpret_cast<const char*>(p.data()), p.size());
  }
  return s;
}

// 33 values per step, with the doubles whose bits are easy to lose.
std::string uplink(int n) {
  std::vector<double> v;
  const double odd[] = {-0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::denorm_min(), -1e308};
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 33; ++i) v.push_back(i < 5 ? odd[(i + k) % 5] : 0.37 * k - 1.25 * i);
  return doubles(v);
}

// A flight past the towers: latitude, longitude, altitude per step.
std::string flight(int n) {
  std::vector<double> v;
  for (int k = 0; k < n; ++k) v.insert(v.end(), {44.62 + 0.008 * k, -93.23 + 0.013 * k, 450.0 + 15 * k});
  return doubles(v);
}

struct ChartCase {
  const char* machine;
  const char* chart;
  std::string input;
  size_t record;  // input bytes per step
};

std::vector<ChartCase> chart_cases() {
  return {{"Brimlow", "6", capture(), 83},
          {"Brimlow", "5", frames(30), 80},
          {"Brimlow", "7", uplink(25), 33 * 8},
          {"Marrowfield", "2", flight(60), 24}};
}

// Steps `unit` over the records from `first` on, the outputs appended.
void run_records(UnitInstance& unit, const ChartCase& c, size_t first, size_t last, std::string& out) {
  for (size_t k = first; k < last; ++k) {
    unit.set_inputs(c.input, k * c.record);
    ASSERT_EQ(unit.step(static_cast<double>(k), 1), fmi3OK) << (unit.log.empty() ? "" : unit.log.back().message);
    unit.append_outputs(out);
  }
}

TEST(ChartUnits, GiveTheBlockRoadsOutputsBitForBitAndResumeFromASerializedState) {
  for (const ChartCase& c : chart_cases()) {
    SCOPED_TRACE(std::string(c.machine) + " " + c.chart);
    ScratchFolder folder;
    UnitBinary binary(export_unit(folder, "unit", {c.machine, c.chart}));
    std::string expected = block_output(c.machine, c.chart, c.input);
    size_t steps = c.input.size() / c.record, half = steps / 2;
    ASSERT_GT(steps, 10u);

    std::string whole;
    {
      UnitInstance unit(binary);
      unit.initialise();
      run_records(unit, c, 0, steps, whole);
    }
    EXPECT_EQ(whole, expected);

    std::string resumed;
    std::vector<uint8_t> state;
    {
      UnitInstance first(binary);
      first.initialise();
      run_records(first, c, 0, half, resumed);
      state = first.saved_state();
    }
    UnitInstance second(binary);
    ASSERT_EQ(second.restore(state), fmi3OK) << second.log.back().message;
    run_records(second, c, half, steps, resumed);
    EXPECT_EQ(resumed, expected);
  }
}

}  // namespace
