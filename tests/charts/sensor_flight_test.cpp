// The cellular sensor through the block road, held bit for bit to the
// outputs the module wrote for a recorded flight (tests/data/sensor_flight):
// straight through, with a debugger listening, and across a snapshot into a
// fresh block. Where a timing advance turns to the next step, the road turns
// at the very altitude where the kernel's arithmetic, computed afresh for
// every tower, turns.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "charts/sensor/cell_geometry.h"
#include "charts/sensor/tower_table.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/csv_rows.h"
#include "tests/support/module_fixture.h"

using testing_support::chart_block;
using testing_support::ModuleTest;

namespace {

constexpr int kOutputs = 14;  // CellID1 to CellID7, TA1 to TA7 on ports 1 to 14

using Position = std::array<double, 3>;
using Outputs = std::array<double, kOutputs>;

// The values of each row after the header, from column `first` on.
std::vector<std::vector<double>> read_csv(const std::string& name, size_t first) {
  std::ifstream file(std::string(BRIMLOW_SOURCE_DIR) + "/tests/data/sensor_flight/" + name);
  EXPECT_TRUE(file) << "cannot read " << name;
  std::stringstream text;
  text << file.rdbuf();
  std::vector<std::vector<double>> rows;
  for (const auto& fields : testing_support::csv_rows(text.str())) {
    std::vector<double> row;
    for (size_t column = first; column < fields.size(); ++column)
      row.push_back(std::strtod(fields[column].c_str(), nullptr));
    rows.push_back(row);
  }
  if (!rows.empty()) rows.erase(rows.begin());  // the header
  return rows;
}

struct Flight {
  std::vector<Position> positions;
  std::vector<Outputs> outputs;
};

const Flight& recorded_flight() {
  static const Flight flight = [] {
    Flight f;
    for (const auto& row : read_csv("flight.csv", 0)) f.positions.push_back({row.at(0), row.at(1), row.at(2)});
    for (const auto& row : read_csv("outputs.csv", 2)) {  // after step and time
      Outputs o;
      for (int k = 0; k < kOutputs; ++k) o[k] = row.at(k);
      f.outputs.push_back(o);
    }
    return f;
  }();
  return flight;
}

void place(sim::Block& b, const Position& p) {
  for (int i = 0; i < 3; ++i) std::memcpy(b.input(i), &p[i], sizeof(double));
}

double output(const sim::Block& b, int k) {
  double v;
  std::memcpy(&v, b.output(1 + k), sizeof v);
  return v;
}

class SensorFlight : public ModuleTest {
 protected:
  sim::Block& started_sensor() {
    sim::Block& b = engine().add_block(chart_block("Marrowfield", 2, "Flight/Sensor"));
    engine().start();
    return b;
  }
  // Steps from..to-1 of the recorded flight, each step's outputs checked bit for bit.
  void fly(sim::Block& b, size_t from, size_t to) {
    const Flight& f = recorded_flight();
    for (size_t step = from; step < to; ++step) {
      place(b, f.positions[step]);
      engine().step();
      for (int k = 0; k < kOutputs; ++k) {
        double got = output(b, k), want = f.outputs[step][k];
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << "step " << step + 1 << ", output port " << 1 + k << ": " << got << " where " << want << " was recorded";
      }
    }
  }
};

TEST_F(SensorFlight, FixtureIsAWholeFlight) {
  EXPECT_EQ(recorded_flight().positions.size(), 200u);
  EXPECT_EQ(recorded_flight().outputs.size(), 200u);
}

TEST_F(SensorFlight, OutputsAreTheRecordedBitsWithAndWithoutADebugger) {
  host::DebugListener listener;
  listener.on_line = [](const sf_numbers&, int, int) {};
  for (host::DebugListener* debugger : {static_cast<host::DebugListener*>(nullptr), &listener}) {
    SCOPED_TRACE(debugger ? "a debugger listening" : "no debugger");
    reset_engine();
    host::runtime().listener = debugger;
    sim::Block& b = started_sensor();
    fly(b, 0, recorded_flight().positions.size());
    host::runtime().listener = nullptr;
  }
}

TEST_F(SensorFlight, ARestoredBlockContinuesWithTheRecordedBits) {
  const size_t cut = 83;
  sim::Block& first = started_sensor();
  fly(first, 0, cut);
  mxArray* state = engine().get_sim_state(first);
  reset_engine();
  sim::Block& second = started_sensor();
  engine().set_sim_state(second, state);
  mxDestroyArray(state);
  fly(second, cut, recorded_flight().positions.size());
}

// The kernel's distance from (lat, lon, alt) to tower `row` (0-based), its
// points computed afresh from the table.
double kernel_distance(const Position& p, int row) {
  const double* table = sensor::towerlatlonalt;
  sensor::MeridianPoint a = sensor::meridian_point(p[0], p[2]);
  sensor::MeridianPoint t = sensor::meridian_point(table[row], table[32 + row]);
  double X = sensor::meridian_component(a.axis_distance, t.axis_distance, a.equatorial_height, t.equatorial_height);
  double Y = sensor::parallel_component(a.axis_distance, t.axis_distance, p[1], table[16 + row]);
  return sensor::combined_distance(X, Y);
}

// Over a point beside a tower, altitude by altitude, the advance the
// kernel gives that tower (its nearest).
struct Climb {
  int row;  // 0-based
  Position p;
  double advance(double alt) {
    p[2] = alt;
    return std::round(kernel_distance(p, row) / sensor::adjust);
  }
  // The neighbouring altitudes where the advance turns from `step` to the next.
  std::array<Position, 2> turn(double step) {
    double low = sensor::towerlatlonalt[32 + row], high = low + (step + 1) * sensor::adjust + 100;
    EXPECT_LE(advance(low), step);
    EXPECT_GT(advance(high), step);
    while (std::nextafter(low, high) != high) {
      double middle = low + (high - low) / 2;
      (advance(middle) <= step ? low : high) = middle;
    }
    Position below = p, above = p;
    below[2] = low;
    above[2] = high;
    return {below, above};
  }
};

// The aircraft's and the towers' coordinates are millions of metres, so a
// change of one unit in the last place of a tower's point moves the turns
// by about a nanometre: the turns of 20 steps above each tower show it.
TEST_F(SensorFlight, TimingAdvancesTurnAtTheKernelsAltitudesAboveEveryTower) {
  sim::Block& b = started_sensor();
  for (int row = 0; row < 16; ++row) {
    Climb climb{row, {sensor::towerlatlonalt[row] + 0.001, sensor::towerlatlonalt[16 + row] + 0.001, 0}};
    const double id = sensor::towerlist[row] * 10 + 0.1;
    for (double step = 0; step < 20; ++step) {
      std::array<Position, 2> turn = climb.turn(step);
      for (int side = 0; side < 2; ++side) {
        place(b, turn[side]);
        engine().step();
        ASSERT_EQ(output(b, 0), id) << "tower row " << row + 1;
        EXPECT_EQ(output(b, 7), step + side + 0.1)
            << "tower row " << row + 1 << ", altitude " << turn[side][2] << (side ? " above" : " below") << " a turn";
      }
    }
  }
}

// A debugger that moves tower 1 onto the aircraft during a step changes
// that step's answer; the next step without it hears the table again.
TEST_F(SensorFlight, ADebuggersChangeOfTheTowerTableTakesEffect) {
  const Position beside_tower_9 = {sensor::towerlatlonalt[8] + 0.001, sensor::towerlatlonalt[24], 400};
  host::DebugListener listener;
  listener.on_line = [&](const sf_numbers&, int, int line) {
    if (line != 40) return;
    for (const host::SymbolEntry& e : host::symbol_scopes().back()) {
      if (e.name != "towerlatlonalt") continue;
      mxArray* table = e.get(e.address);
      for (int column = 0; column < 3; ++column) mxGetPr(table)[16 * column] = beside_tower_9[column];
      e.set(e.address, table);
      mxDestroyArray(table);
    }
  };
  sim::Block& b = started_sensor();
  place(b, beside_tower_9);
  host::runtime().listener = &listener;
  engine().step();
  EXPECT_EQ(output(b, 0), 50660.1);
  EXPECT_EQ(output(b, 7), 0.1);
  host::runtime().listener = nullptr;
  engine().step();
  EXPECT_EQ(output(b, 0), 58290.1);
}

TEST_F(SensorFlight, SteadyStepThroughTheRoadAllocatesNothing) {
  sim::Block& b = started_sensor();
  place(b, recorded_flight().positions[50]);
  engine().call(b, SS_METHOD_OUTPUTS);
  testing_support::AllocationCount count;
  for (int k = 0; k < 50; ++k) engine().call(b, SS_METHOD_OUTPUTS);
  EXPECT_EQ(count.count(), 0u);
}

}  // namespace
