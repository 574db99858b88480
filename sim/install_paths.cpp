/*
 * Builds candidate paths from the folder of the loaded binary, returns the first that exists and
 * otherwise a path compiled in through a macro. That fallback is returned unchecked, so a caller
 * can receive the path of a file that is absent and must handle a failed open. If the folder
 * cannot be found, its candidates are empty paths, which first_present() skips.
 */
#include "sim/install_paths.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>

namespace sim {

namespace {

namespace fs = std::filesystem;

// The first candidate that exists, else the fallback.
std::string first_present(std::initializer_list<fs::path> candidates, const std::string& fallback) {
  std::error_code ec;
  for (const fs::path& p : candidates) {
    if (!p.empty() && fs::exists(p, ec)) return p.string();
  }
  return fallback;
}

}  // namespace

std::string own_folder() {
  Dl_info info{};
  // The address looked up is this function's own, so inside a shared library the answer is that
  // library, not the program that loaded it.
  if (!dladdr(reinterpret_cast<void*>(&own_folder), &info) || !info.dli_fname) return {};
  std::error_code ec;
  // Symbolic links are resolved first, so a link to the binary in another folder still leads to
  // the files beside the real one.
  fs::path binary = fs::canonical(info.dli_fname, ec);
  return ec ? std::string() : binary.parent_path().string();
}

std::string shipped_file_path(const std::string& file) {
  fs::path here = own_folder();
  // For a binary in /opt/x/bin the candidates are /opt/x/bin/file, then /opt/x/lib/file.
  return first_present({here.empty() ? fs::path() : here / file, here.empty() ? fs::path() : here.parent_path() / "lib" / file},
                       std::string(BRIMLOW_MODULE_DIR) + "/" + file);
}

std::string default_module_path() {
  // A variable that is set but empty counts as unset; any other value is returned without checking
  // that it exists.
  if (const char* env = std::getenv("BRIMLOW_MODULE"); env && *env) return env;
  return shipped_file_path("Brimlow_sfun.mexa64");
}

std::string default_model_path() {
  fs::path here = own_folder();
  fs::path file = fs::path("models") / "default.json";
  return first_present({here.empty() ? fs::path() : here / file,
                        here.empty() ? fs::path() : here.parent_path() / "share" / "brimlow" / file},
                       std::string(BRIMLOW_SOURCE_MODELS) + "/default.json");
}

}  // namespace sim
