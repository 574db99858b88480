#include "sim/coverage.h"

#include "host/runtime/runtime_state.h"
#include "owned_array.h"
#include "sim/engine.h"
#include "sim/json_value.h"
#include "sim/output_file.h"

namespace sim {

void set_coverage_recording(bool on) { host::runtime().coverage_on = on; }

std::string coverage_text(Module& module) {
  host::OwnedArray command_name(mxCreateString("sf_debug_api")), what(mxCreateString("coverage"));
  host::OwnedArray answer(command(module, {command_name.get(), what.get()}));
  return to_json(answer.get()).dump(2) + "\n";
}

void write_coverage_file(Module& module, const std::string& path) {
  std::string text = coverage_text(module);
  OutputFile file(path);
  file.write(text.data(), text.size());
  file.commit();
}

}  // namespace sim
