// brimlow: runs the module's blocks and models over real data, and asks the
// module its queries.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <vector>

#include "cli/commands.h"
#include "sim/interrupts.h"

int main(int argc, char** argv) {
  CLI::App app{"brimlow: runs the unmanned-aircraft model's compiled charts and answers the module's queries"};
  app.require_subcommand(1);
  std::vector<cli::Command> commands = {cli::add_block_command(app), cli::add_run_command(app),
                                        cli::add_simulate_command(app), cli::add_query_command(app),
                                        cli::add_export_fmu_command(app),
                                        cli::add_decode_command(app)};
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  sim::install_interrupt_handler();
  try {
    for (const cli::Command& c : commands) {
      if (*c.app) return c.run();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brimlow: %s\n", e.what());
    return 1;
  }
  return 2;
}
