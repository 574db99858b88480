// Numbers as people read them: the shortest text that reads back to the
// same double, as csv records write them.
#pragma once

#include <string>

#include "sim/csv_format.h"

namespace cli {

inline std::string number_text(double v) {
  std::string text;
  sim::append_double(text, v);
  return text;
}

}  // namespace cli
