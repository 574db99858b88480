#include "sim/shipped_library.h"

#include <dlfcn.h>

#include <stdexcept>

#include "sim/install_paths.h"

namespace sim {

namespace {

// The loader's reason, without the path it begins with.
std::string load_error(const std::string& path) {
  const char* text = dlerror();
  std::string why = text ? text : "unknown error";
  return why.rfind(path + ": ", 0) == 0 ? why.substr(path.size() + 2) : why;
}

}  // namespace

const void* shipped_library_table(const std::string& file, const char* entry, const char* purpose) {
  std::string path = shipped_file_path(file);
  auto refusal = [&](const std::string& why) {
    return std::runtime_error("cannot load " + path + ", which " + purpose + ": " + why +
                              " (build the project again: make build)");
  };
  // Loaded for good: the functions of its table may be called until the process ends. Bound
  // lazily, as the libraries a program starts with are: binding every function of every library
  // it pulls in at once (libmatio brings 40) would take longer than the work it is loaded for.
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) throw refusal(load_error(path));
  auto give_table = reinterpret_cast<const void* (*)()>(dlsym(handle, entry));
  const void* table = give_table ? give_table() : nullptr;
  if (!table) {
    std::string why = give_table ? std::string(entry) + " gives no table" : load_error(path);
    dlclose(handle);
    throw refusal(why);
  }
  return table;
}

}  // namespace sim
