// exact_number() of sim/fmu/unit.h, apart from the rest of the unit so that
// libbrimlow_fmu_export.so takes it alone.
#include <charconv>
#include <string>

#include "sim/fmu/unit.h"

namespace fmu {

std::string exact_number(double v) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc() ? std::string(text, end) : std::string("nan");
}

}  // namespace fmu
