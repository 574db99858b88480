// The one warning of the cell sensor's decoders: once a run, on the first
// step where every tower heard is beyond the largest timing advance, the
// position lies far outside the tower area (a longitude without its sign
// puts it on the other side of the earth).
#pragma once

#include <optional>
#include <string>

#include "sim/decoders/sensor_reading.h"

namespace sim {

// Shown a run's steps in order: the warning on the first step far outside
// the tower area, nothing on every other step.
class FarFromTowersOnce {
 public:
  std::optional<std::string> after(long step, const SensorStep& s);

 private:
  bool given_ = false;
};

}  // namespace sim
