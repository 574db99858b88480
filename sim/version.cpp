/*
 * Hands out two build-time macros as strings and joins them, leaving out a revision that is empty.
 */
#include "sim/version.h"

namespace sim {

std::string version() { return BRIMLOW_VERSION; }

std::string source_revision() { return BRIMLOW_GIT_DESCRIBE; }

std::string version_text() {
  std::string text = "brimlow " + version();
  if (!source_revision().empty()) text += " (git " + source_revision() + ")";
  return text;
}

}  // namespace sim
