/*
 * Finds the files that surround this binary on disk and checks the host library in use against the
 * packed copy. Both public functions rely on the binary's own folder, except where the importer
 * names a resource path. Nothing is cached: each call asks the file system anew.
 */
#include "fmu/binary/unit_files.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim/fmu/archive_layout.h"
#include "fmu/binary/instance.h"
#include "sim/fmu/host_library.h"

namespace fmu {

namespace {

namespace fs = std::filesystem;

fs::path binary_folder() {
  Dl_info info{};
  // The address of a function in this binary leads dladdr to the file it was loaded from.
  if (!dladdr(reinterpret_cast<void*>(&resource_folder), &info) || !info.dli_fname) return {};
  std::error_code ec;
  fs::path binary = fs::canonical(info.dli_fname, ec);
  return ec ? fs::path() : binary.parent_path();
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string resource_folder(const char* resource_path) {
  std::string folder = resource_path && *resource_path
                           ? std::string(resource_path)
                           : (binary_folder().parent_path().parent_path() / kResourcesFolder).string();
  if (folder.back() != '/') folder += '/';
  return folder;
}

void check_host_library() {
  fs::path own = binary_folder() / kHostLibraryFile;
  std::string loaded = loaded_host_library();
  std::error_code ec;
  // Without a packed copy there is nothing to compare, and the check passes.
  if (!fs::exists(own, ec) || fs::equivalent(own, loaded, ec)) return;
  // A separate copy passes if its bytes match; comparing sizes first spares reading files that
  // differ in length.
  if (fs::file_size(own, ec) == fs::file_size(loaded, ec) && contents(own) == contents(loaded)) return;
  throw CallError("this process runs the host library " + loaded + ", not the one this unit was packed with (" +
                  own.string() + "): units exported from different builds cannot run in one process");
}

}  // namespace fmu
