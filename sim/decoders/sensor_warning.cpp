#include "sim/decoders/sensor_warning.h"

#include <cmath>

#include "sim/csv_format.h"

namespace sim {

namespace {

// What to tell a user whose sensor hears every tower beyond the largest
// timing advance at this step.
std::string far_from_towers_warning(long step, const SensorStep& s) {
  CsvLine position;
  position.number(s.lat).number(s.lon);
  std::string where = position.end();
  where.pop_back();
  long km = std::lround(range_metres(kLargestTimingAdvance) / 1000);
  return "step " + std::to_string(step) + ": every tower heard is farther than " + std::to_string(km) +
         " km (a timing advance beyond " +
         std::to_string(static_cast<int>(kLargestTimingAdvance)) + "): the position (" + where +
         ") is far outside the tower area; is its longitude missing its sign?";
}

}  // namespace

std::optional<std::string> FarFromTowersOnce::after(long step, const SensorStep& s) {
  if (given_ || !far_outside_tower_area(s.reading)) return std::nullopt;
  given_ = true;
  return far_from_towers_warning(step, s);
}

}  // namespace sim
