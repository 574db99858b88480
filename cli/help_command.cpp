// `brimlow help [SUBCOMMAND...]`: the help of the command line or of one of
// its subcommands, as --help prints it.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace cli {

namespace {

std::string subcommand_names(const CLI::App& app) {
  std::string names;
  for (const CLI::App* sub : app.get_subcommands({})) names += (names.empty() ? "" : ", ") + sub->get_name();
  return names;
}

int run_help(const CLI::App& top, const std::vector<std::string>& path) {
  const CLI::App* app = &top;
  std::string usage_prefix;  // the names before the subcommand's own, as its usage line shows them
  for (const std::string& name : path) {
    const CLI::App* next = nullptr;
    for (const CLI::App* sub : app->get_subcommands({}))
      if (sub->get_name() == name) next = sub;
    if (!next) {
      std::fprintf(stderr, "brimlow help: there is no subcommand '%s'; the subcommands are %s\n", name.c_str(),
                   subcommand_names(*app).c_str());
      return 2;
    }
    usage_prefix += (usage_prefix.empty() ? "" : " ") + app->get_name();
    app = next;
  }
  // Through the formatter: help() would show the help of the subcommand chosen now, which is this one.
  std::string name = usage_prefix.empty() ? app->get_name() : usage_prefix + " " + app->get_name();
  std::printf("%s", app->get_formatter()->make_help(app, name, CLI::AppFormatMode::Normal).c_str());
  return 0;
}

}  // namespace

Command add_help_command(CLI::App& app) {
  auto path = std::make_shared<std::vector<std::string>>();
  auto* cmd = app.add_subcommand("help", "Print the help of brimlow or of one of its subcommands");
  cmd->add_option("subcommand", *path, "The subcommand (and its own subcommand), e.g. 'state show'");
  return {cmd, [path, &app] { return run_help(app, *path); }};
}

}  // namespace cli
