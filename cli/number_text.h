// Numbers as people read them: the shortest text that reads back to the
// same double.
#pragma once

#include <string>

namespace cli {

std::string number_text(double v);

}  // namespace cli
