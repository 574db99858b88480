// The product's version, as the build recorded it.
#pragma once

#include <string>

namespace sim {

// "0.1.0", the project's version.
std::string version();
// What `git describe` said of the source tree at configure time; empty
// when the tree was not a git checkout or git was missing.
std::string source_revision();
// "brimlow 0.1.0 (git bc0d3a9-dirty)", or "brimlow 0.1.0" without a revision.
std::string version_text();

}  // namespace sim
