// Loads the module as a host does: dlopen, look up its single entry, and
// refuse to unload it while it holds the MEX lock.
#pragma once

#include <string>

#include "host/mex/mex_call.h"

namespace sim {

class Module {
 public:
  // Loads the module at `path`; throws std::runtime_error when it cannot.
  explicit Module(const std::string& path = default_module_path());
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  host::MexFunction entry() const { return entry_; }
  const std::string& path() const { return path_; }

  // Unloads the module unless it is locked; false when it stayed loaded.
  bool unload();
  bool loaded() const { return handle_ != nullptr; }

  // The module beside this program (../lib/), else the build's, else
  // $BRIMLOW_MODULE when set.
  static std::string default_module_path();

 private:
  std::string path_;
  void* handle_ = nullptr;
  host::MexFunction entry_ = nullptr;
};

}  // namespace sim
