// Chart 2 of Marrowfield, the cell measurement kernel: from the aircraft's
// position, the distance to each tower; a random number of the nearest
// towers heard; their cell identifiers and timing advances, encoded.
#include <algorithm>
#include <iterator>

#include "charts/common/chart_bodies.h"
#include "charts/common/symbol_converters.h"
#include "charts/sensor/array_position.h"
#include "charts/sensor/c2_definition.h"
#include "charts/sensor/cell_geometry.h"
#include "charts/sensor/index_sort.h"
#include "charts/sensor/random_streams.h"
#include "charts/sensor/tower_points.h"
#include "charts/sensor/tower_table.h"
#include "scalar_math.h"

namespace chart {
namespace {

using namespace c2;
using sensor::at;
using sensor::at_counter;

// The script's variables, all locals of one step.
struct Workspace {
  double towerlist[kTowerCount];
  double towerlatlonalt[kTowerCount * 3];
  double noise, distance[kTowerCount], CellIDs[kSlots], TAs[kSlots];
  double maj_const, min_const, adjust;
  double angle1, r1, xy1, xy3, angle2, r2, xy2, xy4, X, Y, n_meas;
  double arranged_distances[kTowerCount], ind[kTowerCount];
  double nargin = std::size(kInputs), nargout = std::size(kOutputs);
  double Lat, Lon, Alt;
  double CellID[kSlots], TA[kSlots];
};

// The converters of a rows-by-cols double array.
template <int Rows, int Cols>
struct Converters {
  static constexpr sf_symbol_getter get = &get_value<double, Rows, Cols>;
  static constexpr sf_symbol_setter set = &set_value<double, Rows, Cols>;
};

void add_scalar(SymbolScope& scope, const char* name, double* value, int index, bool importable = true) {
  scope.add(name, value, index, &get_value<double, 1, 1>, importable ? &set_value<double, 1, 1> : nullptr);
}

void add_symbols(SymbolScope& scope, Workspace& w) {
  using Towers = Converters<1, kTowerCount>;
  using Slots = Converters<1, kSlots>;
  scope.add("towerlist", w.towerlist, 0, Towers::get, Towers::set);
  scope.add("towerlatlonalt", w.towerlatlonalt, 1, Converters<kTowerCount, 3>::get, Converters<kTowerCount, 3>::set);
  add_scalar(scope, "noise", &w.noise, 2);
  scope.add("distance", w.distance, 3, Towers::get, Towers::set);
  scope.add("CellIDs", w.CellIDs, 4, Slots::get, Slots::set);
  scope.add("TAs", w.TAs, 5, Slots::get, Slots::set);
  double* scalars[] = {&w.maj_const, &w.min_const, &w.adjust, &w.angle1, &w.r1, &w.xy1, &w.xy3,
                       &w.angle2, &w.r2, &w.xy2, &w.xy4, &w.X, &w.Y, &w.n_meas};
  const char* names[] = {"maj_const", "min_const", "adjust", "angle1", "r1", "xy1", "xy3",
                         "angle2", "r2", "xy2", "xy4", "X", "Y", "n_meas"};
  for (size_t k = 0; k < std::size(scalars); ++k) add_scalar(scope, names[k], scalars[k], 6 + static_cast<int>(k));
  scope.add("arranged_distances", w.arranged_distances, 20, Towers::get, Towers::set);
  scope.add("ind", w.ind, 21, Towers::get, Towers::set);
  add_scalar(scope, "nargin", &w.nargin, 22, false);
  add_scalar(scope, "nargout", &w.nargout, 23, false);
  add_scalar(scope, "Lat", &w.Lat, 24, false);
  add_scalar(scope, "Lon", &w.Lon, 25, false);
  add_scalar(scope, "Alt", &w.Alt, 26, false);
  for (int k = 0; k < kSlots; ++k) add_scalar(scope, kOutputs[k].name, &w.CellID[k], 27 + k);
  for (int k = 0; k < kSlots; ++k) add_scalar(scope, kOutputs[kFirstTaOutput + k].name, &w.TA[k], 34 + k);
}

// Passes of the loop start:1:end, after the loop range check.
int32_t passes(double start, double end) {
  double count = muDoubleScalarFloor(end - start) + 1.0;
  int32_t n = count > 0.0 ? host::truncate_to_int32(count) : 0;
  loop_range(start, 1.0, end, n);
  return n;
}

void read_inputs(const Step& s, Workspace& w) {
  w.Lat = s.input<double>(0)[0];
  w.Lon = s.input<double>(1)[0];
  w.Alt = s.input<double>(2)[0];
}

// The statements below are written once over a step of either kind (S is
// Step or QuietStep): a quiet step runs the same checks and polls, and its
// hooks report nothing.

template <class S>
void set_tables_and_constants(const S& s, Workspace& w) {
  line(s, 3);
  std::copy(std::begin(sensor::towerlist), std::end(sensor::towerlist), w.towerlist);
  line(s, 4);
  std::copy(std::begin(sensor::towerlatlonalt), std::end(sensor::towerlatlonalt), w.towerlatlonalt);
  line(s, 22);
  w.noise = 0.0;
  line(s, 23);
  std::fill(std::begin(w.distance), std::end(w.distance), 0.0);
  line(s, 24);
  std::fill(std::begin(w.CellIDs), std::end(w.CellIDs), 0.0);
  line(s, 25);
  std::fill(std::begin(w.TAs), std::end(w.TAs), 0.0);
  line(s, 27);
  w.maj_const = sensor::maj_const;
  line(s, 28);
  w.min_const = sensor::min_const;
  line(s, 30);
  w.adjust = sensor::adjust;
}

template <class S>
void aircraft_point(const S& s, Workspace& w) {
  line(s, 33);
  w.angle1 = sensor::geocentric_latitude(w.Lat);
  line(s, 34);
  w.r1 = sensor::ellipsoid_radius(w.angle1, w.Alt);
  line(s, 35);
  w.xy1 = sensor::axis_distance(w.r1, w.angle1);
  line(s, 36);
  w.xy3 = sensor::equatorial_height(w.r1, w.angle1);
}

// In a quiet step no debugger can change a value between the four
// statements, so they are made as one.
void aircraft_point(const QuietStep&, Workspace& w) {
  const sensor::MeridianPoint p = sensor::meridian_point(w.Lat, w.Alt);
  w.angle1 = p.angle;
  w.r1 = p.radius;
  w.xy1 = p.axis_distance;
  w.xy3 = p.equatorial_height;
}

// The block's tower points, computed when it started; none while a
// debugger listens, since it may change the table or a point mid-step.
const sensor::TowerPoints* tower_points_of(const Step& s) {
  return sf_debugger_listening() ? nullptr : static_cast<const sensor::TowerPoints*>(s.derived);
}

// Tower i's point, statement by statement from the step's table.
template <class S>
void tower_point_from_table(const S& s, Workspace& w, int32_t i) {
  const double* latitude = w.towerlatlonalt;
  const double* altitude = w.towerlatlonalt + 2 * kTowerCount;
  line(s, 42);
  w.angle2 = sensor::geocentric_latitude(latitude[at_counter(s, "towerlatlonalt", i, kTowerCount, "i")]);
  line(s, 43);
  w.r2 = sensor::ellipsoid_radius(w.angle2, altitude[at_counter(s, "towerlatlonalt", i, kTowerCount, "i")]);
  line(s, 45);
  w.xy2 = sensor::axis_distance(w.r2, w.angle2);
  line(s, 46);
  w.xy4 = sensor::equatorial_height(w.r2, w.angle2);
}

// The same point, as the block computed it from the same table.
void tower_point_of_block(const Step& s, Workspace& w, const sensor::TowerPoints& points, int32_t i) {
  const sensor::MeridianPoint& p = points.row[at_counter(s, "towerlatlonalt", i, kTowerCount, "i")];
  w.angle2 = p.angle;
  w.r2 = p.radius;
  w.xy2 = p.axis_distance;
  w.xy4 = p.equatorial_height;
}

template <class S>
void tower_distance(const S& s, Workspace& w, const sensor::TowerPoints* points, int32_t i) {
  const double* longitude = w.towerlatlonalt + kTowerCount;
  if (points) tower_point_of_block(s, w, *points, i);
  else tower_point_from_table(s, w, i);
  line(s, 48);
  w.X = sensor::meridian_component(w.xy1, w.xy2, w.xy3, w.xy4);
  line(s, 49);
  const double lon = longitude[at_counter(s, "towerlatlonalt", i, kTowerCount, "i")];
  w.Y = sensor::parallel_component(w.xy1, w.xy2, w.Lon, lon);
  line(s, 51);
  w.distance[at_counter(s, "distance", i, kTowerCount, "i")] = sensor::combined_distance(w.X, w.Y);
}

template <class S>
void hear_tower(const S& s, Workspace& w, const sensor::RandomStreams& streams, int32_t i) {
  line(s, 60);
  double row = w.ind[at_counter(s, "ind", i, kTowerCount, "i")];
  w.CellIDs[at_counter(s, "CellIDs", i, kSlots, "i")] = w.towerlist[at(s, "towerlist", row, kTowerCount, "ind(i)")];
  line(s, 61);
  double v = sensor::randn(s, streams);
  double d = w.arranged_distances[at_counter(s, "arranged_distances", i, kTowerCount, "i")];
  w.TAs[at_counter(s, "TAs", i, kSlots, "i")] = muDoubleScalarRound((d + w.noise * v) / w.adjust);
}

template <class S>
void clear_slot(const S& s, Workspace& w, double i) {
  line(s, 65);
  w.CellIDs[at(s, "CellIDs", i, kSlots, "i")] = 0.0;
  line(s, 66);
  w.TAs[at(s, "TAs", i, kSlots, "i")] = 0.0;
}

template <class S>
void encode_outputs(const S& s, Workspace& w) {
  for (int k = 0; k < kSlots; ++k) {
    line(s, 71 + k);
    w.CellID[k] = w.CellIDs[k] * 10.0 + 0.1;
  }
  for (int k = 0; k < kSlots; ++k) {
    line(s, 79 + k);
    w.TA[k] = w.TAs[k] + 0.1;
  }
}

// A for loop of the script with `count` passes, each given its 1-based
// counter: every pass is reported to the loop's coverage point and ends
// with the interrupt poll, and leaving the loop is reported too.
template <class S, class Pass>
void for_loop(const S& s, int point, int32_t count, Pass pass) {
  {
    LoopPolls polls(s);
    for (int32_t i = 1; i <= count; ++i) {
      cover(s, SF_COV_FOR, point, 1);
      pass(i);
      polls.poll();
    }
  }
  cover(s, SF_COV_FOR, point, 0);
}

// From the tables to the encoded outputs; the tower points are the
// block's, or none, in which case each tower's point comes from the table.
template <class S>
void run_script(const S& s, Workspace& w, const sensor::TowerPoints* points) {
  const sensor::RandomStreams streams = sensor::random_streams_of(s);
  set_tables_and_constants(s, w);
  aircraft_point(s, w);

  line(s, 40);
  for_loop(s, 0, kTowerCount, [&](int32_t i) { tower_distance(s, w, points, i); });

  line(s, 56);
  w.n_meas = 1.0 + muDoubleScalarFloor(sensor::rand(s, streams) * kSlots);
  line(s, 57);
  sensor::index_sort(w.distance, w.arranged_distances, w.ind);

  line(s, 59);
  const int32_t heard = passes(1.0, w.n_meas);
  for_loop(s, 1, heard, [&](int32_t i) { hear_tower(s, w, streams, i); });

  line(s, 64);
  const double first_unheard = w.n_meas + 1.0;
  const int32_t unheard = passes(first_unheard, kSlots);
  for_loop(s, 2, unheard, [&](int32_t i) { clear_slot(s, w, first_unheard + (i - 1)); });

  encode_outputs(s, w);
  line(s, -85);
}

void write_outputs(const Step& s, const Workspace& w) {
  for (int k = 0; k < kSlots; ++k) s.output<double>(kOutputs[k].port)[0] = w.CellID[k];
  for (int k = 0; k < kSlots; ++k) s.output<double>(kOutputs[kFirstTaOutput + k].port)[0] = w.TA[k];
}

// Nobody listened as the step began: no entry, no symbol scope, no hooks,
// and the workspace, which no debugger sees, starts unset: the script sets
// every variable before it reads it. The block's tower points serve, since
// no debugger can change the table in a step it does not hear.
void quiet_body(const Step& s) {
  Workspace w;
  read_inputs(s, w);
  run_script(QuietStep{s}, w, static_cast<const sensor::TowerPoints*>(s.derived));
  write_outputs(s, w);
}

}  // namespace

void c2_Marrowfield_body(const Step& step) {
  if (unheard()) return quiet_body(step);
  entry(step, kEntryBody);
  Workspace w{};
  read_inputs(step, w);
  SymbolScope scope(kSymbolCount);
  add_symbols(scope, w);
  cover(step, SF_COV_SCRIPT, 0, 0);
  run_script(step, w, tower_points_of(step));
  scope.close();
  write_outputs(step, w);
  entry(step, kExitBody);
}

}  // namespace chart
