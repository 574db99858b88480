/*
 * Finds a shared library, loads it with dlopen and resolves its mexFunction entry. The constructor
 * either ends with both a handle and an entry or throws; unload() drops the two together unless
 * the MEX lock is held, and the destructor takes the same path. The default path puts a non-empty
 * BRIMLOW_MODULE before the files on disk.
 */
#include "sim/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "mex_services.h"

namespace sim {

namespace {
constexpr const char* kModuleFile = "Brimlow_sfun.mexa64";

std::string beside_program() {
  char exe[PATH_MAX];
  // readlink writes no terminator, so one byte is kept back for it.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  exe[n] = '\0';
  // Two parents up from the program: /opt/x/bin/sim looks in /opt/x/lib.
  return (std::filesystem::path(exe).parent_path().parent_path() / "lib" / kModuleFile).string();
}
}  // namespace

std::string Module::default_module_path() {
  if (const char* env = std::getenv("BRIMLOW_MODULE"); env && *env) return env;
  std::string local = beside_program();
  if (!local.empty() && std::filesystem::exists(local)) return local;
  return std::string(BRIMLOW_MODULE_DIR) + "/" + kModuleFile;
}

Module::Module(const std::string& path) : path_(path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error("cannot load the module " + path + ": " + dlerror());
  entry_ = reinterpret_cast<host::MexFunction>(dlsym(handle_, "mexFunction"));
  if (!entry_) {
    dlclose(handle_);
    handle_ = nullptr;
    throw std::runtime_error("the module " + path + " has no mexFunction");
  }
}

Module::~Module() {
  // A locked module stays loaded for the rest of the process, as on the
  // platform: its blocks may still be running.
  unload();
}

bool Module::unload() {
  if (!handle_) return true;
  if (mexIsLocked()) return false;
  dlclose(handle_);
  handle_ = nullptr;
  entry_ = nullptr;
  return true;
}

}  // namespace sim
