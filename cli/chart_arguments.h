// The two positional arguments that name a chart: its machine and its chart
// file number.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/number_options.h"

namespace cli {

inline void add_chart_arguments(CLI::App* cmd, std::string& machine, double& chart) {
  cmd->add_option("machine", machine, "Machine name (Brimlow, Marrowfield)")->required();
  cmd->add_option("chart", chart, "Chart file number (5, 6, 7 of Brimlow; 2 of Marrowfield)")
      ->required()
      ->check(kWholeChartNumber);
}

}  // namespace cli
