// The files a unit's binary finds at instantiation: its resource folder
// (the importer's, or the archive's beside the binary) and the host library
// the process runs, which must be the one the unit was packed with.
#pragma once

#include <string>

namespace fmu {

// The folder, ending in '/': `resource_path` when the importer gives one,
// else the archive's resources folder two levels above this binary.
std::string resource_folder(const char* resource_path);

// Throws CallError when the process runs a host library that differs from
// the copy beside this binary: units of different builds cannot share a
// process, since they would share one host.
void check_host_library();

}  // namespace fmu
