// `brimlow list`: the module's machines and charts, one line each with what
// the chart does.
#include <cstdio>

#include "cli/commands.h"
#include "sim/chart_catalog.h"

namespace cli {

namespace {

int run_list() {
  size_t width = 0;
  for (const sim::ChartInfo& c : sim::known_charts()) width = std::max(width, c.name().size());
  for (const sim::ChartInfo& c : sim::known_charts())
    std::printf("%-*s  %s\n", static_cast<int>(width), c.name().c_str(), c.title.c_str());
  return 0;
}

}  // namespace

Command add_list_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("list", "List the module's machines and charts, with what each chart does");
  cmd->footer("brimlow info MACHINE CHART tells more of one chart.");
  return {cmd, run_list};
}

}  // namespace cli
