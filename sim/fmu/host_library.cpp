/*
 * Asks the dynamic linker which file the loaded host library came from.
 */
#include "sim/fmu/host_library.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <stdexcept>

#include "sim/fmu/archive_layout.h"

namespace fmu {

std::string loaded_host_library() {
  // RTLD_NOLOAD gives null instead of loading the library, but a hit still adds a reference, which
  // dlclose returns once the path is copied.
  void* handle = dlopen(kHostLibraryFile, RTLD_NOW | RTLD_NOLOAD);
  link_map* map = nullptr;
  if (handle && dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) map = nullptr;
  std::string path = map && map->l_name ? map->l_name : "";
  if (handle) dlclose(handle);
  if (path.empty()) throw std::runtime_error(std::string("the process has not loaded ") + kHostLibraryFile);
  // If the path cannot be resolved, the linker's own is returned.
  std::error_code ec;
  std::string canonical = std::filesystem::canonical(path, ec).string();
  return ec ? path : canonical;
}

}  // namespace fmu
