// Loads the module as a host does: dlopen, look up its single entry, and
// refuse to unload it while it holds the MEX lock.
#pragma once

#include <string>

#include "mx_array.h"
#include "sim/install_paths.h"

namespace sim {

// The module's single export.
using MexEntry = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

class Module {
 public:
  // Loads the module at `path`; throws std::runtime_error when it cannot.
  explicit Module(const std::string& path = default_module_path());
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  MexEntry entry() const { return entry_; }
  const std::string& path() const { return path_; }

  // Unloads the module unless it is locked; false when it stayed loaded.
  bool unload();
  bool loaded() const { return handle_ != nullptr; }

 private:
  std::string path_;
  void* handle_ = nullptr;
  MexEntry entry_ = nullptr;
};

}  // namespace sim
