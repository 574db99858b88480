// `brimlow block Marrowfield 2 --decode`: per step the position, the towers
// heard with their timing advances and ranges, and a warning when every
// tower is far away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/csv_rows.h"
#include "tests/support/run_process.h"

using testing_support::brimlow;
using testing_support::run_process;

namespace {

// The same position, `steps` times.
std::string flight(const std::string& position, int steps) {
  std::string text = "Lat,Lon,Alt\n";
  for (int k = 0; k < steps; ++k) text += position + "\n";
  return text;
}

struct Decoded {
  int status;
  std::vector<std::vector<std::string>> rows;
  std::string err;
};

Decoded decode(const std::string& position, int steps) {
  auto r = run_process({brimlow(), "block", "Marrowfield", "2", "--in-format", "csv", "--decode"},
                       flight(position, steps));
  return {r.status, testing_support::csv_rows(r.out), r.err};
}

TEST(SensorDecode, HeaderNamesThePositionAndThreeColumnsPerSlot) {
  Decoded d = decode("44.73619,-93.0435199,320", 1);
  ASSERT_EQ(d.status, 0) << d.err;
  std::string header = "step,Lat,Lon,Alt,heard";
  for (int k = 1; k <= 7; ++k) header += ",cell" + std::to_string(k) + ",ta" + std::to_string(k) + ",range" + std::to_string(k) + "_m";
  std::string first;
  for (const std::string& f : d.rows.at(0)) first += (first.empty() ? "" : ",") + f;
  EXPECT_EQ(first, header);
}

// At tower 5066 (row 1 of the tower table) it is heard first at timing
// advance 0; 1000 m above it, at 2 (2 x 553.463 m). A fresh sensor hears
// 6, 4, 7, 5 and 6 towers in its first five steps; the slots not heard are
// empty.
TEST(SensorDecode, AtATowerAndAboveIt) {
  struct Case {
    const char* position;
    const char* ta;
    const char* range;
  } cases[] = {{"44.73619,-93.0435199,320", "0", "0"}, {"44.73619,-93.0435199,1320", "2", "1106.926"}};
  for (const Case& c : cases) {
    Decoded d = decode(c.position, 5);
    ASSERT_EQ(d.status, 0) << d.err;
    ASSERT_EQ(d.rows.size(), 6u);
    const int heard[] = {6, 4, 7, 5, 6};
    for (int step = 1; step <= 5; ++step) {
      const auto& row = d.rows[static_cast<size_t>(step)];
      ASSERT_EQ(row.size(), 26u);
      EXPECT_EQ(row[0], std::to_string(step));
      EXPECT_EQ(row[1] + "," + row[2] + "," + row[3], c.position);
      EXPECT_EQ(row[4], std::to_string(heard[step - 1]));
      EXPECT_EQ(row[5] + " " + row[6] + " " + row[7], std::string("5066 ") + c.ta + " " + c.range) << c.position;
      for (int slot = heard[step - 1] + 1; slot <= 7; ++slot) {
        size_t at = static_cast<size_t>(5 + 3 * (slot - 1));
        EXPECT_EQ(row[at] + row[at + 1] + row[at + 2], "") << "slot " << slot << " not heard";
      }
    }
    EXPECT_EQ(d.err, "");
  }
}

// Halfway between towers 5173 and 5021 (rows 2 and 3: 1854 m apart in
// latitude, 552 m in longitude, 1934 m in all) both are about 967 m away,
// timing advance 2 (1.75 rounded), and nearer than any other.
TEST(SensorDecode, BetweenTwoTowers) {
  Decoded d = decode("44.7400153,-93.1391371,320", 1);
  ASSERT_EQ(d.status, 0) << d.err;
  const auto& row = d.rows.at(1);
  std::vector<std::string> nearest = {row[5], row[8]};
  std::sort(nearest.begin(), nearest.end());
  EXPECT_EQ(nearest, (std::vector<std::string>{"5021", "5173"}));
  EXPECT_EQ(row[6] + " " + row[9], "2 2");
  EXPECT_EQ(row[7], "1106.926");
}

// With a NaN latitude every distance is NaN: the towers are heard in table
// order, with NaN timing advances.
TEST(SensorDecode, ANaNLatitude) {
  Decoded d = decode("NaN,-93.1,300", 1);
  ASSERT_EQ(d.status, 0) << d.err;
  const auto& row = d.rows.at(1);
  EXPECT_EQ(row[1], "NaN");
  EXPECT_EQ(row[4], "6");
  const char* table_order[] = {"5066", "5173", "5021", "5763", "5823", "5612"};
  for (int slot = 0; slot < 6; ++slot) {
    size_t at = static_cast<size_t>(5 + 3 * slot);
    EXPECT_EQ(row[at] + " " + row[at + 1] + " " + row[at + 2], std::string(table_order[slot]) + " NaN NaN");
  }
  EXPECT_EQ(d.err, "");
}

// A longitude without its sign puts the aircraft on the other side of the
// earth: every tower is beyond timing advance 63, and stderr says so once.
TEST(SensorDecode, AFarAwayPositionWarnsOnce) {
  Decoded d = decode("44.73619,93.0435199,320", 3);
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(d.rows.size(), 4u) << "every step is written";
  EXPECT_GT(std::stod(d.rows[1][6]), 63);
  EXPECT_EQ(d.err,
            "brimlow: step 1: every tower heard is farther than 35 km (a timing advance beyond 63): the position "
            "(44.73619,93.0435199) is far outside the tower area; is its longitude missing its sign?\n");
}

TEST(SensorDecode, BelongsToTheSensorAndWritesCsv) {
  EXPECT_EQ(run_process({brimlow(), "block", "Brimlow", "5", "--decode"}).status, 2);
  EXPECT_EQ(run_process({brimlow(), "block", "Marrowfield", "2", "--decode", "--out-format", "raw"}).status, 2);
  EXPECT_EQ(run_process({brimlow(), "block", "Marrowfield", "2", "--frames"}).status, 2);
}

}  // namespace
