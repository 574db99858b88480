// The cell measurement kernel: its geometry against the textbook
// ellipsoid formulas, its index sort against the standard library's sort,
// and whole steps of the body on a block of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "charts/common/chart_bodies.h"
#include "charts/sensor/cell_geometry.h"
#include "charts/sensor/index_sort.h"
#include "charts/sensor/random_streams.h"
#include "charts/sensor/tower_table.h"
#include "charts/sensor/twister.h"
#include "host/arrays/host_inspect.h"
#include "host/block/block_record.h"
#include "host/mex/matlab_error.h"
#include "host/runtime/runtime_state.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/command_call.h"

namespace {

using testing_support::stop_text;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Latitude and longitude in degrees and height in metres, equal to the first row of the tower
// table; the tests that expect a distance of exactly zero depend on that.
constexpr double kTower1[3] = {44.73619, -93.0435199, 320};

// ---- geometry ----

struct Point {
  // A place in the meridian plane: rho is the distance from the earth's axis, z the height above
  // the equatorial plane.
  double rho, z;
};

// The order is fixed: the radius needs the geocentric angle, and both coordinates need the radius
// and that angle. Height enters through the radius.
Point kernel_point(double lat, double alt) {
  double psi = sensor::geocentric_latitude(lat);
  double r = sensor::ellipsoid_radius(psi, alt);
  return {sensor::axis_distance(r, psi), sensor::equatorial_height(r, psi)};
}

// Joins two parts: X within the meridian plane, from both coordinates of each point, and Y along
// the parallel, from the axis distances and the longitudes.
double kernel_distance(double lat1, double lon1, double alt1, double lat2, double lon2, double alt2) {
  Point a = kernel_point(lat1, alt1), b = kernel_point(lat2, alt2);
  double X = sensor::meridian_component(a.rho, b.rho, a.z, b.z);
  double Y = sensor::parallel_component(a.rho, b.rho, lon1, lon2);
  return sensor::combined_distance(X, Y);
}

TEST(CellGeometryTest, SurfacePointIsTheTextbookEllipsoidPoint) {
  const double a = sensor::maj_const, b = sensor::min_const;
  const double e2 = 1 - (b * b) / (a * a);
  for (double lat : {0.0, 10.0, 30.0, 44.73619, 60.0, 80.0, -45.0}) {
    SCOPED_TRACE(lat);
    double phi = lat * std::acos(-1.0) / 180;
    // N is the radius of curvature in the prime vertical and e2 the squared eccentricity. The
    // expected point comes straight from the geodetic latitude, a different route from the
    // kernel's, which goes through the geocentric angle and a radius.
    double N = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    Point p = kernel_point(lat, 0);
    EXPECT_NEAR(p.rho, N * std::cos(phi), 1e-6);
    EXPECT_NEAR(p.z, N * (1 - e2) * std::sin(phi), 1e-6);
    // Holds for any point on the ellipsoid, so it checks the two coordinates together, whatever
    // the latitude.
    EXPECT_NEAR((p.rho * p.rho) / (a * a) + (p.z * p.z) / (b * b), 1.0, 1e-14);
  }
}

// At the equator and the poles geodetic and geocentric latitude agree, so the radius is just the
// semi-axis plus the height. Doubles of this size lie about 1e-9 apart, so the tolerance of 1e-8
// allows only a few roundings.
TEST(CellGeometryTest, RadiusAtEquatorAndPoleIsTheAxisPlusHeight) {
  for (double alt : {0.0, 320.0, 10000.0}) {
    EXPECT_NEAR(sensor::ellipsoid_radius(sensor::geocentric_latitude(0), alt), sensor::maj_const + alt, 1e-8);
    EXPECT_NEAR(sensor::ellipsoid_radius(sensor::geocentric_latitude(90), alt), sensor::min_const + alt, 1e-8);
  }
}

TEST(CellGeometryTest, DistanceToATowerFromItsOwnPositionAndFromAbove) {
  // Exact zero is fair to ask: both points come from the same inputs by the same arithmetic, so
  // their differences cancel completely.
  EXPECT_EQ(kernel_distance(kTower1[0], kTower1[1], kTower1[2], kTower1[0], kTower1[1], kTower1[2]), 0.0);
  EXPECT_NEAR(kernel_distance(kTower1[0], kTower1[1], kTower1[2] + 1000, kTower1[0], kTower1[1], kTower1[2]), 1000.0,
              1e-9);
}

// With equal latitude and height the meridian part vanishes, and what is left is 0.1/360 of the
// parallel's circumference, about 7.9 km here.
TEST(CellGeometryTest, DistanceAlongAParallelIsTheArc) {
  Point p = kernel_point(44.7, 300);
  double d = kernel_distance(44.7, -93.0, 300, 44.7, -93.1, 300);
  EXPECT_NEAR(d, 2 * std::acos(-1.0) * p.rho * 0.1 / 360, 1e-6);
}

// Any base below zero stops, however small. NaN and -0.0 are not below zero, so they pass through
// and give NaN and zero.
TEST(CellGeometryTest, NegativeBaseOfAFractionalPowerStops) {
  EXPECT_NE(stop_text([] { sensor::fltpower(-1e-300, 0.5); }).find("Coder:toolbox:power_domainError"),
            std::string::npos);
  EXPECT_EQ(sensor::fltpower(4.0, 0.5), 2.0);
  EXPECT_TRUE(std::isnan(sensor::fltpower(kNaN, 0.5)));
  EXPECT_EQ(sensor::fltpower(-0.0, 0.5), 0.0);
}

// The point made at once, as the block's towers and a quiet step's aircraft
// are, against the four statements one by one, bit for bit.
TEST(CellGeometryTest, MeridianPointIsItsFourStatements) {
  std::mt19937_64 gen(4);
  std::uniform_real_distribution<double> lat(-90.0, 90.0), alt(-500.0, 20000.0);
  // The equator, both poles, NaN in either argument and infinity come first, since random draws
  // would not reach them.
  std::vector<std::array<double, 2>> positions = {{0, 0}, {90, 0}, {-90, 320}, {kNaN, 300}, {44.7, kNaN},
                                                  {INFINITY, 300}};
  for (int k = 0; k < 20000; ++k) positions.push_back({lat(gen), alt(gen)});
  for (const auto& [phi, h] : positions) {
    const sensor::MeridianPoint p = sensor::meridian_point(phi, h);
    const double angle = sensor::geocentric_latitude(phi);
    const double radius = sensor::ellipsoid_radius(angle, h);
    const double expected[4] = {angle, radius, sensor::axis_distance(radius, angle),
                                sensor::equatorial_height(radius, angle)};
    const double got[4] = {p.angle, p.radius, p.axis_distance, p.equatorial_height};
    // Compares bytes, because == would reject equal NaNs and accept zeros of different sign.
    ASSERT_EQ(std::memcmp(got, expected, sizeof got), 0) << "latitude " << phi << ", height " << h;
  }
}

// ---- index sort ----

struct Sorted {
  std::array<double, 16> y;
  // One-based rows of the input held as doubles, so y[k] is x[ind[k] - 1].
  std::array<double, 16> ind;
};

Sorted sort16(const std::array<double, 16>& x) {
  Sorted s;
  sensor::index_sort(x.data(), s.y.data(), s.ind.data());
  return s;
}

// Ascending order with NaN last and ties by row, by the standard library.
std::array<double, 16> reference_order(const std::array<double, 16>& x) {
  std::array<int, 16> rows;
  std::iota(rows.begin(), rows.end(), 1);
  // The last rule, by row, leaves no two rows level, so std::sort gives a single answer although
  // it is not stable. Zeros of either sign compare equal and fall through to it, as do two NaNs.
  std::sort(rows.begin(), rows.end(), [&](int a, int b) {
    double u = x[a - 1], v = x[b - 1];
    bool u_nan = std::isnan(u), v_nan = std::isnan(v);
    // Exactly one of the two is NaN here, and a goes first when that one is b.
    if (u_nan != v_nan) return v_nan;
    if (!u_nan && u != v) return u < v;
    return a < b;
  });
  std::array<double, 16> ind;
  std::copy(rows.begin(), rows.end(), ind.begin());
  return ind;
}

// Level pairs (equal values, zeros of either sign, two NaNs) answer true whichever way round they
// are given, so the earlier one keeps its place and ties stay in row order.
TEST(IndexSortTest, OrderingRule) {
  struct Case {
    double a, b;
    bool placed_first;
  };
  const Case cases[] = {{1, 2, true},      {2, 1, false},     {1, 1, true},       {-0.0, 0.0, true},
                        {0.0, -0.0, true}, {1, kNaN, true},   {kNaN, 1, false},   {kNaN, kNaN, true},
                        {-INFINITY, INFINITY, true}, {INFINITY, kNaN, true}, {kNaN, INFINITY, false}};
  for (const Case& c : cases) EXPECT_EQ(sensor::sort_le(c.a, c.b), c.placed_first) << c.a << " " << c.b;
}

// In "NaN last in row order" the smallest value, 0, is in row 7 and 1 is in row 4, so ind begins
// 7, 4; the NaNs of rows 1, 3, 6 and 14 close it.
TEST(IndexSortTest, Cases) {
  struct Case {
    const char* name;
    std::array<double, 16> x;
    std::array<double, 16> ind;
  };
  const Case cases[] = {
      {"sorted", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"reversed", {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
       {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"all level", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"ties in row order", {5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1, 5, 1},
       {2, 4, 6, 8, 10, 12, 14, 16, 1, 3, 5, 7, 9, 11, 13, 15}},
      {"all NaN", {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"NaN last in row order", {kNaN, 3, kNaN, 1, 2, kNaN, 0, 9, 8, 7, 6, 5, 4, kNaN, 10, 11},
       {7, 4, 5, 2, 13, 12, 11, 10, 9, 8, 15, 16, 1, 3, 6, 14}},
      {"signed zeros level", {0.0, -0.0, 1, -0.0, 0.0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1},
       {16, 1, 2, 4, 5, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sorted s = sort16(c.x);
    EXPECT_EQ(s.ind, c.ind);
    // Checks the hand-written order itself, so a slip in the table is not mistaken for one in the
    // sort.
    EXPECT_EQ(c.ind, reference_order(c.x));
    for (int k = 0; k < 16; ++k) {
      double expected = c.x[static_cast<size_t>(c.ind[k]) - 1];
      // The sign bit is compared apart from the value, since == cannot tell -0.0 from 0.0: the
      // sort must move values without altering them.
      EXPECT_TRUE(std::isnan(expected) ? std::isnan(s.y[k]) : std::signbit(s.y[k]) == std::signbit(expected) &&
                                                                    s.y[k] == expected);
    }
  }
}

// Sixteen values drawn from a pool of nine must repeat, so every trial has ties to keep in row
// order, often among NaNs and signed zeros.
TEST(IndexSortTest, AgreesWithTheStableSortOnRandomValues) {
  std::mt19937 gen(12345);
  const double pool[] = {kNaN, -0.0, 0.0, 1.0, 2.0, 3.0, INFINITY, -INFINITY, 2.5};
  for (int trial = 0; trial < 5000; ++trial) {
    std::array<double, 16> x;
    for (double& v : x) v = pool[gen() % std::size(pool)];
    ASSERT_EQ(sort16(x).ind, reference_order(x)) << "trial " << trial;
  }
}

// ---- whole steps on a block ----

struct Outputs {
  std::array<double, 7> CellID, TA;
  // An unheard slot reports 0.1, while a heard one reports ten times the tower's number plus 0.1,
  // as 50660.1 for 5066, so the two cannot be confused.
  int heard() const {
    return static_cast<int>(std::count_if(CellID.begin(), CellID.end(), [](double v) { return v != 0.1; }));
  }
};

// Builds the sensor's block by hand, without an engine, and calls the chart's body directly. Tests
// that do not call initialise rely on the flags reading false after allocation, so that each test
// starts with fresh random streams.
class CellSensorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    S_ = host::create_block("Marrowfield/Cell sensor", "Marrowfield", 2, std::vector<host::PortSpec>(3),
                            std::vector<host::PortSpec>(15));
    // Vector 0 is the event. From 4 on the vectors come in pairs, a persistent variable and then
    // the boolean that says whether it has been filled.
    const DTypeId types[16] = {SS_INT32,  SS_BOOLEAN, SS_BOOLEAN, SS_UINT8,  SS_UINT32, SS_BOOLEAN,
                               SS_UINT32, SS_BOOLEAN, SS_UINT32,  SS_BOOLEAN, SS_UINT32, SS_BOOLEAN,
                               SS_UINT32, SS_BOOLEAN, SS_UINT32,  SS_BOOLEAN};
    ssSetNumDWork(S_, 16);
    for (int i = 0; i < 16; ++i) {
      ssSetDWorkDataType(S_, i, types[i]);
      // Vectors 8 and 14 hold two words each and vector 10 the twister's 625; the others are
      // single values.
      ssSetDWorkWidth(S_, i, i == 8 || i == 14 ? 2 : i == 10 ? 625 : 1);
    }
    // Types and widths must be declared before this call, and the pointers taken below exist only
    // after it.
    host::allocate_work_vectors(S_);
    step_ = chart::Step{S_, sf_numbers{0, 0, 0}, 0, static_cast<int32_t*>(ssGetDWork(S_, 0))};
    ssDWorkTable table = ssGetDWorkTable(S_);
    step_.dwork = table.data;
    step_.dwork_count = table.count;
    // The step keeps pointers into the block's input buffers, so place can change a position later
    // without touching the step.
    for (int p = 0; p < 3; ++p) step_.inputs[p] = S_->input_signals[p].data();
  }
  void TearDown() override { host::destroy_block(S_); }

  // As the chart's initialise leaves them: every persistent variable empty.
  void initialise() {
    // Clears the flags at 5, 7 and so on to 15 and leaves the values beside them as they are; with
    // its flag false, a variable is set up anew at its next use.
    for (int flag = 5; flag <= 15; flag += 2) *static_cast<bool*>(ssGetDWork(S_, flag)) = false;
  }
  void place(double lat, double lon, double alt) {
    const double in[3] = {lat, lon, alt};
    for (int p = 0; p < 3; ++p) std::memcpy(S_->input_signals[p].data(), &in[p], sizeof(double));
  }
  Outputs outputs() const {
    Outputs o;
    for (int k = 0; k < 7; ++k) {
      // The seven identifiers are on ports 1 to 7 and the seven advances on ports 8 to 14; port 0
      // carries neither.
      o.CellID[k] = *static_cast<double*>(ssGetOutputPortSignal(S_, 1 + k));
      o.TA[k] = *static_cast<double*>(ssGetOutputPortSignal(S_, 8 + k));
    }
    return o;
  }
  Outputs run() {
    chart::c2_Marrowfield_body(step_);
    return outputs();
  }
  sensor::RandomStreams streams() const { return sensor::random_streams_of(step_); }

  SimStruct* S_ = nullptr;
  chart::Step step_{};
};

// At distance zero the advance rounds to 0 and reports 0.1. The nearest tower is in the first slot
// whatever the count, and at least one tower is heard at each step, so all five runs must agree.
TEST_F(CellSensorTest, AtTowerOneItIsHeardFirstAtDistanceZero) {
  place(kTower1[0], kTower1[1], kTower1[2]);
  for (int k = 0; k < 5; ++k) {
    Outputs o = run();
    EXPECT_EQ(o.CellID[0], 5066.0 * 10 + 0.1);
    EXPECT_EQ(o.TA[0], 0.1);
  }
}

TEST_F(CellSensorTest, ThousandMetresAboveTowerOne) {
  place(kTower1[0], kTower1[1], kTower1[2] + 1000);
  Outputs o = run();
  EXPECT_EQ(o.CellID[0], 50660.1);
  // 1000 / 553.463 = 1.807 rounds to 2, and the added 0.1 makes 2.1.
  EXPECT_EQ(o.TA[0], 2.1);
}

// The counts depend on the random stream and not on the position: three latitudes, one of them
// NaN, give the same five. Without initialise in each round the stream would carry on from the
// last one.
TEST_F(CellSensorTest, FreshChartHearsSixFourSevenFiveSixTowers) {
  for (double lat : {kTower1[0], 44.6, kNaN}) {
    SCOPED_TRACE(lat);
    initialise();
    place(lat, -93.1, 500);
    std::vector<int> heard;
    for (int k = 0; k < 5; ++k) heard.push_back(run().heard());
    EXPECT_EQ(heard, (std::vector<int>{6, 4, 7, 5, 6}));
  }
}

TEST_F(CellSensorTest, HeardTowersAreTheNearestInOrderAndTheRestReportZero) {
  const double lat = 44.70, lon = -93.10, alt = 900;
  place(lat, lon, alt);
  // Distances are worked out again outside the body. The table is stored by columns: latitudes at
  // 0 to 15, longitudes at 16 to 31, heights at 32 to 47.
  std::array<double, 16> d;
  for (int i = 0; i < 16; ++i)
    d[i] = kernel_distance(lat, lon, alt, sensor::towerlatlonalt[i], sensor::towerlatlonalt[16 + i],
                           sensor::towerlatlonalt[32 + i]);
  std::array<double, 16> rank = reference_order(d);
  Outputs first = run();
  for (int step = 0; step < 6; ++step) {
    // Step 0 is the run already made, so the block takes six steps in all.
    Outputs o = step == 0 ? first : run();
    int n = o.heard();
    ASSERT_GE(n, 1);
    for (int k = 0; k < 7; ++k) {
      int row = static_cast<int>(rank[k]);
      if (k < n) {
        EXPECT_EQ(o.CellID[k], sensor::towerlist[row - 1] * 10 + 0.1) << k;
        EXPECT_EQ(o.TA[k], std::round(d[row - 1] / 553.463) + 0.1) << k;
        // A slot heard both now and in the first step must repeat its values: from step to step
        // only the number of heard slots changes.
        if (k < first.heard()) {
          EXPECT_EQ(o.CellID[k], first.CellID[k]);
          EXPECT_EQ(o.TA[k], first.TA[k]);
        }
      } else {
        EXPECT_EQ(o.CellID[k], 0.1) << k;
        EXPECT_EQ(o.TA[k], 0.1) << k;
      }
    }
  }
}

// Every distance is NaN, so all sixteen are level and the sort leaves them in row order: slot k
// holds tower k of the list.
TEST_F(CellSensorTest, NaNLatitudeHearsTheTableOrderWithNaNAdvances) {
  place(kNaN, -93.1, 300);
  for (int step = 0; step < 4; ++step) {
    Outputs o = run();
    int n = o.heard();
    for (int k = 0; k < 7; ++k) {
      if (k < n) {
        EXPECT_EQ(o.CellID[k], sensor::towerlist[k] * 10 + 0.1);
        EXPECT_TRUE(std::isnan(o.TA[k]));
      } else {
        EXPECT_EQ(o.CellID[k], 0.1);
        EXPECT_EQ(o.TA[k], 0.1);
      }
    }
  }
}

// One uniform draw and one normal draw per heard tower, in that order.
TEST_F(CellSensorTest, StepDrawsOneUniformAndOneNormalPerHeardTower) {
  place(44.7, -93.1, 400);
  // A second, empty set of generator state, advanced beside the block's own by the draws the step
  // is expected to make.
  uint32_t twister[625] = {};
  uint32_t method = 0, normal_method = 0, mcg = 0, shr3[2] = {}, normal_state[2] = {};
  bool flags[6] = {};
  // Each value is followed by its flag, in the order of work vectors 4 to 15.
  sensor::RandomStreams mirror{&method, &flags[0], &mcg, &flags[1], shr3, &flags[2],
                               twister, &flags[3], &normal_method, &flags[4], normal_state, &flags[5]};
  chart::Step bare{nullptr, sf_numbers{0, 0, 0}, 0, step_.event};
  for (int step = 0; step < 8; ++step) {
    int n = run().heard();
    double u = sensor::rand(bare, mirror);
    // u lies in [0, 1), so the count runs from 1 to 7: u = 0.75 gives 1 + floor(5.25) = 6.
    EXPECT_EQ(n, 1 + static_cast<int>(std::floor(u * 7)));
    for (int k = 0; k < n; ++k) sensor::randn(bare, mirror);
    // A draw too many, too few or of the wrong kind would leave the two twisters' words different
    // from this step on.
    ASSERT_EQ(std::memcmp(twister, ssGetDWork(S_, 10), sizeof twister), 0) << "step " << step;
  }
}

TEST_F(CellSensorTest, RestoredShr3congSelectorDecidesTheHeardCount) {
  place(44.7, -93.1, 400);
  *static_cast<uint32_t*>(ssGetDWork(S_, 4)) = 5;
  *static_cast<bool*>(ssGetDWork(S_, 5)) = true;
  // With 5 in vector 4 and its flag set, the step takes its uniforms from the pair in vector 8
  // instead of the twister.
  const uint32_t* pair = static_cast<uint32_t*>(ssGetDWork(S_, 8));
  // The pair's own flag is still false, so the first step sets the pair to these start values
  // before drawing.
  uint32_t c = 362436069u, z = 521288629u;
  for (int step = 0; step < 10; ++step) {
    // One draw: c advances by a linear congruence and z by three xor-shifts, both modulo 2^32.
    c = c * 69069u + 1234567u;
    z ^= z << 13;
    z ^= z >> 17;
    z ^= z << 5;
    // The sum wraps at 2^32 and is scaled by 2^-32, so u stays below 1 and the count cannot reach
    // 8.
    double u = std::ldexp(static_cast<double>(c + z), -32);
    EXPECT_EQ(run().heard(), 1 + static_cast<int>(std::floor(u * 7))) << step;
    c = pair[0];  // after this step's normal draws, which share the pair
    z = pair[1];
  }
}

TEST_F(CellSensorTest, InvalidTwisterStopsTheStepBeforeTheOutputsAreWritten) {
  place(44.7, -93.1, 400);
  Outputs before = run();
  // The flag in vector 11 stays true, so the step takes the zeroed words as a filled state and has
  // to reject them instead of seeding afresh.
  std::memset(ssGetDWork(S_, 10), 0, 625 * sizeof(uint32_t));
  std::string text = stop_text([&] { run(); });
  EXPECT_NE(text.find("Coder:MATLAB:rand_invalidTwisterState"), std::string::npos) << text;
  // The failed step must leave the previous step's outputs whole, with no slot half updated.
  Outputs after = outputs();
  EXPECT_EQ(after.CellID, before.CellID);
  EXPECT_EQ(after.TA, before.TA);
}

TEST_F(CellSensorTest, SteadyStepAllocatesNothing) {
  place(44.7, -93.1, 400);
  // The first run fills the streams; counting starts after it.
  run();
  testing_support::AllocationCount count;
  size_t live = host_live_arrays();
  for (int k = 0; k < 50; ++k) run();
  EXPECT_EQ(count.count(), 0u);
  EXPECT_EQ(host_live_arrays(), live);
}

// What a debugger and the coverage recorder see of one step.
class CellSensorDebugTest : public CellSensorTest {
 protected:
  // Adds a registered machine, a listener and coverage to the block, and puts the machine's number
  // into the step so that reports and counts can be found under it.
  void SetUp() override {
    CellSensorTest::SetUp();
    machine_ = sf_debug_initialize_machine("CellSensorTest", "sfun", 1, 1, 0, 0, 0);
    step_.n = sf_numbers{machine_, 1, 1};
    listener_.on_line = [this](const sf_numbers&, int, int line) { on_line(line); };
    listener_.on_entry = [this](const sf_numbers&, int tag, int object) { on_entry(tag, object); };
    host::runtime().listener = &listener_;
    host::runtime().coverage_on = true;
  }
  void TearDown() override {
    auto& rt = host::runtime();
    // The listener is a member of this fixture, so the runtime must drop its pointer before the
    // fixture goes.
    rt.listener = nullptr;
    rt.coverage_on = false;
    std::erase_if(rt.machines, [this](const host::MachineRegistration& m) { return m.number == machine_; });
    // The first element of a coverage key is the machine, so only this test's counts are removed.
    std::erase_if(rt.coverage, [this](const auto& entry) { return std::get<0>(entry.first) == machine_; });
    CellSensorTest::TearDown();
  }
  void on_line(int line) {
    lines_.push_back(line);
    if (line == 3) {
      first_symbols_ = host::symbol_scopes().back();
      nargin_ = symbol_value("nargin");
      nargout_ = symbol_value("nargout");
    }
    // -85 comes after the last script line, with the scope still open and the step's results not
    // yet in the output buffers.
    if (line == -85) {
      scope_open_at_end_ = !host::symbol_scopes().empty();
      outputs_before_exit_ = outputs();
    }
  }
  void on_entry(int tag, int object) {
    tags_.push_back(tag);
    EXPECT_EQ(object, 0);
    // Tag 999 marks the exit; by then the outputs have been written.
    if (tag == 999) outputs_at_exit_ = outputs();
  }
  // Read while the step runs: the symbols' addresses are the step's locals.
  double symbol_value(const std::string& name) {
    for (const host::SymbolEntry& e : first_symbols_) {
      if (e.name != name) continue;
      // The getter makes a new array, which the caller has to destroy.
      mxArray* a = e.get(e.address);
      double v = mxGetPr(a)[0];
      mxDestroyArray(a);
      return v;
    }
    return kNaN;
  }
  // An outcome that never occurred has no entry and counts as 0. The two fixed ones match the
  // numbers given to the step in SetUp.
  long coverage(int kind, int point, int outcome) {
    auto it = host::runtime().coverage.find({machine_, 1u, 1u, kind, 0, point, outcome});
    return it == host::runtime().coverage.end() ? 0 : it->second;
  }

  uint32_t machine_ = 0;
  host::DebugListener listener_;
  std::vector<int> lines_, tags_;
  std::vector<host::SymbolEntry> first_symbols_;
  bool scope_open_at_end_ = false;
  double nargin_ = 0, nargout_ = 0;
  Outputs outputs_before_exit_{}, outputs_at_exit_{};
};

// The lists follow the script's three loops: sixteen turns over the towers, n over the heard slots
// and 7 - n over the rest. Each turn of the last two reports two lines, so the total is 159
// whatever n is.
TEST_F(CellSensorDebugTest, LinesInScriptOrder) {
  place(44.7, -93.1, 400);
  int n = run().heard();
  std::vector<int> expected = {3, 4, 22, 23, 24, 25, 27, 28, 30, 33, 34, 35, 36, 40};
  for (int i = 0; i < 16; ++i) expected.insert(expected.end(), {42, 43, 45, 46, 48, 49, 51});
  expected.insert(expected.end(), {56, 57, 59});
  for (int i = 0; i < n; ++i) expected.insert(expected.end(), {60, 61});
  expected.push_back(64);
  for (int i = n; i < 7; ++i) expected.insert(expected.end(), {65, 66});
  for (int l = 71; l <= 77; ++l) expected.push_back(l);
  for (int l = 79; l <= 85; ++l) expected.push_back(l);
  expected.push_back(-85);
  EXPECT_EQ(lines_, expected);
  EXPECT_EQ(tags_, (std::vector<int>{3, 999}));
}

TEST_F(CellSensorDebugTest, SymbolScopeHoldsTheScriptVariables) {
  place(44.7, -93.1, 400);
  size_t scopes_before = host::symbol_scopes().size();
  run();
  const char* names[] = {"towerlist", "towerlatlonalt", "noise", "distance", "CellIDs", "TAs", "maj_const",
                         "min_const", "adjust", "angle1", "r1", "xy1", "xy3", "angle2", "r2", "xy2", "xy4", "X",
                         "Y", "n_meas", "arranged_distances", "ind", "nargin", "nargout", "Lat", "Lon", "Alt",
                         "CellID1", "CellID2", "CellID3", "CellID4", "CellID5", "CellID6", "CellID7", "TA1", "TA2",
                         "TA3", "TA4", "TA5", "TA6", "TA7"};
  // Stops here on a wrong count, because the loop below indexes the recorded symbols by the list
  // of names.
  ASSERT_EQ(first_symbols_.size(), std::size(names));
  for (size_t k = 0; k < std::size(names); ++k) {
    const host::SymbolEntry& e = first_symbols_[k];
    EXPECT_EQ(e.name, names[k]);
    EXPECT_EQ(e.index, static_cast<int>(k));
  }
  // Three inputs and fourteen outputs, which are also the last seventeen names in the list.
  EXPECT_EQ(nargin_, 3);
  EXPECT_EQ(nargout_, 14);
  EXPECT_TRUE(scope_open_at_end_);
  // The step must close the scope it opened, leaving as many as before.
  EXPECT_EQ(host::symbol_scopes().size(), scopes_before);
}

TEST_F(CellSensorDebugTest, SymbolShapes) {
  place(44.7, -93.1, 400);
  size_t live = host_live_arrays();
  struct Shape {
    const char* name;
    size_t rows, cols;
  };
  const Shape shapes[] = {{"towerlist", 1, 16}, {"towerlatlonalt", 16, 3}, {"distance", 1, 16}, {"CellIDs", 1, 7},
                          {"TAs", 1, 7},        {"arranged_distances", 1, 16}, {"ind", 1, 16}, {"Lat", 1, 1},
                          {"TA7", 1, 1}};
  // Replaces the fixture's line callback for this test, so its own records stay empty; shapes are
  // read at -85, when all the variables have been set.
  listener_.on_line = [&](const sf_numbers&, int, int line) {
    if (line != -85) return;
    for (const Shape& shape : shapes) {
      for (const host::SymbolEntry& e : host::symbol_scopes().back()) {
        if (e.name != shape.name) continue;
        mxArray* a = e.get(e.address);
        EXPECT_EQ(mxGetM(a), shape.rows) << shape.name;
        EXPECT_EQ(mxGetN(a), shape.cols) << shape.name;
        if (std::string(shape.name) == "towerlatlonalt") {
          // Arrays are stored by columns, so element 16 of a 16 by 3 array is row 1 of column 2,
          // the first tower's longitude.
          EXPECT_EQ(mxGetPr(a)[16], -93.0435199);
        }
        if (std::string(shape.name) == "Lat") {
          EXPECT_EQ(mxGetPr(a)[0], 44.7);
        }
        mxDestroyArray(a);
      }
    }
  };
  run();
  // Back to the count from before the step, which shows that every array made by a getter was
  // destroyed.
  EXPECT_EQ(host_live_arrays(), live);
}

// The step fills the output ports only after its last line has been reported, so a debugger
// stopped at that line still sees the old values there.
TEST_F(CellSensorDebugTest, OutputsAreWrittenBetweenTheLastLineAndTheExit) {
  place(kTower1[0], kTower1[1], kTower1[2]);
  run();
  EXPECT_EQ(outputs_before_exit_.CellID[0], 0.0);  // the buffers still hold their start values
  EXPECT_EQ(outputs_at_exit_.CellID[0], 50660.1);
  EXPECT_EQ(outputs_at_exit_.TA[0], 0.1);
}

// For each loop, outcome 1 counts the turns taken and outcome 0 the single exit. The second and
// third loops share the seven slots, so their turns add up to 7.
TEST_F(CellSensorDebugTest, CoverageOfTheScriptAndItsThreeLoops) {
  place(44.7, -93.1, 400);
  int n = run().heard();
  EXPECT_EQ(coverage(SF_COV_SCRIPT, 0, 0), 1);
  EXPECT_EQ(coverage(SF_COV_FOR, 0, 1), 16);
  EXPECT_EQ(coverage(SF_COV_FOR, 0, 0), 1);
  EXPECT_EQ(coverage(SF_COV_FOR, 1, 1), n);
  EXPECT_EQ(coverage(SF_COV_FOR, 1, 0), 1);
  EXPECT_EQ(coverage(SF_COV_FOR, 2, 1), 7 - n);
  EXPECT_EQ(coverage(SF_COV_FOR, 2, 0), 1);
}

}  // namespace
