#include "sim/module.h"

#include <dlfcn.h>

#include <stdexcept>

#include "mex_services.h"

namespace sim {

Module::Module(const std::string& path) : path_(path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error("cannot load the module " + path + ": " + dlerror());
  entry_ = reinterpret_cast<MexEntry>(dlsym(handle_, "mexFunction"));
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
