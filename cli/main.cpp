// brimlow: runs the module's blocks and models over real data, and asks the
// module its queries.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "sim/engine.h"
#include "sim/interrupts.h"
#include "sim/version.h"

namespace {

struct Subcommand {
  const char* name;
  cli::Command (*add)(CLI::App&);
};

const Subcommand kSubcommands[] = {
    {"block", cli::add_block_command},   {"run", cli::add_run_command},         {"simulate", cli::add_simulate_command},
    {"query", cli::add_query_command},   {"export-fmu", cli::add_export_fmu_command},
    {"decode", cli::add_decode_command}, {"list", cli::add_list_command},       {"info", cli::add_info_command},
    {"state", cli::add_state_command},   {"coverage", cli::add_coverage_command}, {"help", cli::add_help_command}};

// The subcommands this command line needs. Making every subcommand's
// options takes a quarter of a short run's instructions, so when the first
// argument names a subcommand only that one is made: the command line takes
// one subcommand, and its parse, help and messages do not depend on the
// others. A lone --version needs none. Any other first argument (an option,
// a misspelt name, help, which shows the others) makes them all.
std::vector<cli::Command> add_commands(CLI::App& app, int argc, char** argv) {
  std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--version") return {};
  for (const Subcommand& s : kSubcommands)
    if (first == s.name && first != "help") return {s.add(app)};
  std::vector<cli::Command> commands;
  for (const Subcommand& s : kSubcommands) commands.push_back(s.add(app));
  return commands;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"brimlow: runs the unmanned-aircraft model's compiled charts and answers the module's queries"};
  app.require_subcommand(1);
  app.footer(cli::kExitStatusHelp);
  app.set_version_flag("--version", sim::version_text(), "Print the version and exit");
  std::vector<cli::Command> commands = add_commands(app, argc, argv);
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
