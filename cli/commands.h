// The subcommands of brimlow. Each adds itself to the command line and
// gives what runs when it is chosen; a run returns the exit status.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace cli {

struct Command {
  CLI::App* app;
  std::function<int()> run;
};

Command add_block_command(CLI::App& app);
Command add_run_command(CLI::App& app);
Command add_simulate_command(CLI::App& app);
Command add_query_command(CLI::App& app);
Command add_export_fmu_command(CLI::App& app);
Command add_decode_command(CLI::App& app);
Command add_list_command(CLI::App& app);
Command add_info_command(CLI::App& app);
Command add_state_command(CLI::App& app);
Command add_coverage_command(CLI::App& app);
Command add_help_command(CLI::App& app);

}  // namespace cli
