// The host library this process has loaded: the exporter packs that file,
// and a unit's binary checks that it is the one the unit was packed with.
#pragma once

#include <string>

namespace fmu {

// Its canonical path; throws std::runtime_error when it is not loaded.
std::string loaded_host_library();

}  // namespace fmu
