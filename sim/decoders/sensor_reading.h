// The cell sensor's outputs decoded: its 14 ports carry, per slot 1 to 7,
// CellID = cell identifier * 10 + 0.1 and TA = timing advance + 0.1, and a
// slot that heard no tower holds 0.1 in both.
#pragma once

#include <array>

namespace sim {

constexpr int kSensorSlots = 7;

struct TowerHeard {
  double cell_id;         // the tower's cell identifier
  double timing_advance;  // in steps of kMetresPerTimingAdvance; NaN when the distance was not a number
};

struct SensorReading {
  int heard = 0;  // slots 0 .. heard - 1 hold a tower
  std::array<TowerHeard, kSensorSlots> towers{};
};

constexpr double kMetresPerTimingAdvance = 553.463;
// CellID = cell identifier * kCellIdScale + kSlotMark, TA = timing advance + kSlotMark.
constexpr double kCellIdScale = 10;
constexpr double kSlotMark = 0.1;
// The largest timing advance a real network reports, about 35 km.
constexpr double kLargestTimingAdvance = 63;

// One step of the sensor: the position it was given and what it heard there.
struct SensorStep {
  double lat, lon, alt;
  SensorReading reading;
};

// From the ports' values: CellID1 .. CellID7, then TA1 .. TA7.
SensorReading decode_sensor(const double* cell_ids, const double* timing_advances);

// The range in metres that a timing advance stands for.
inline double range_metres(double timing_advance) { return timing_advance * kMetresPerTimingAdvance; }

// Whether every tower heard is beyond the largest timing advance: the
// position lies far outside the tower area.
bool far_outside_tower_area(const SensorReading& r);

}  // namespace sim
