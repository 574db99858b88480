// brimlow: runs the module's blocks and models over real data, and asks the
// module its queries.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "sim/engine.h"
#include "sim/interrupts.h"
#include "sim/version.h"

int main(int argc, char** argv) {
  CLI::App app{"brimlow: runs the unmanned-aircraft model's compiled charts and answers the module's queries"};
  app.require_subcommand(1);
  app.footer(cli::kExitStatusHelp);
  app.set_version_flag("--version", sim::version_text(), "Print the version and exit");
  std::vector<cli::Command> commands = {cli::add_block_command(app), cli::add_run_command(app),
                                        cli::add_simulate_command(app), cli::add_query_command(app),
                                        cli::add_export_fmu_command(app), cli::add_decode_command(app),
                                        cli::add_list_command(app), cli::add_info_command(app),
                                        cli::add_state_command(app), cli::add_coverage_command(app),
                                        cli::add_help_command(app)};
  for (const cli::Command& c : commands) c.app->footer(c.app->get_footer() + "\n" + cli::kExitStatusHelp);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? cli::kSuccess : cli::kUsage;
  }
  sim::install_interrupt_handler();
  std::signal(SIGPIPE, SIG_IGN);  // a reader that closes the pipe ends the run through EPIPE
  try {
    for (const cli::Command& c : commands) {
      if (*c.app) return c.run();
    }
  } catch (const sim::SimulationError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return cli::kStopped;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brimlow: %s\n", e.what());
    return cli::kDataError;
  }
  return cli::kUsage;
}
