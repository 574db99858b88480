/*
 * Switches the host's coverage recorder on and off and writes its report as indented JSON.
 */
#include "sim/coverage.h"

#include "host/runtime/runtime_state.h"
#include "sim/coverage_report.h"
#include "sim/output_file.h"

namespace sim {

void set_coverage_recording(bool on) {
  host::RuntimeState& rt = host::runtime();
  // Turning recording off keeps the counts, so a report can still be made afterwards.
  if (on) {
    rt.coverage.clear();
    rt.combinations.clear();
    rt.pending_conditions.clear();
  }
  rt.coverage_on = on;
}

std::string coverage_text() { return coverage_report().dump(2) + "\n"; }

void write_coverage_file(const std::string& path) {
  std::string text = coverage_text();
  OutputFile file(path);
  file.write(text.data(), text.size());
  file.commit();
}

}  // namespace sim
