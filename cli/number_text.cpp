/*
 * Formats a double with std::to_chars, after NaN and the infinities have been given fixed
 * spellings.
 */
#include "cli/number_text.h"

#include <charconv>
#include <cmath>

namespace cli {

std::string number_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

}  // namespace cli
