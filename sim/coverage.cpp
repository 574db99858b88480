#include "sim/coverage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/runtime/runtime_state.h"
#include "owned_array.h"
#include "sim/engine.h"
#include "sim/json_value.h"

namespace sim {

void set_coverage_recording(bool on) { host::runtime().coverage_on = on; }

void write_coverage_file(Module& module, const std::string& path) {
  host::OwnedArray command_name(mxCreateString("sf_debug_api")), what(mxCreateString("coverage"));
  host::OwnedArray answer(command(module, {command_name.get(), what.get()}));
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  std::string text = to_json(answer.get()).dump(2) + "\n";
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace sim
