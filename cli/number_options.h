// Options that take numbers: --steps of the subcommands that run (a whole
// number from 0 up) and the chart number of `brimlow block`.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace cli {

CLI::Option* add_steps_option(CLI::App* command, std::optional<long>& steps, const std::string& description);

// Refuses a chart number that is not a whole number.
extern const CLI::Validator kWholeChartNumber;

}  // namespace cli
