// `brimlow query ARG...`: the module's command road, the answer as JSON.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "sim/engine.h"
#include "sim/query.h"

namespace cli {

namespace {

// Gives 0 for an answer, 2 for a misused query and 1 for an error from the simulation; the
// messages go to stderr, so stdout carries JSON only.
int run_query(const std::vector<std::string>& words, bool pretty) {
  sim::Module module;
  try {
    // The query and the dump finish before the answer is streamed, so a throw leaves nothing of it
    // on stdout. An indent of -1 makes dump() print one line.
    std::cout << sim::query(module, words).dump(pretty ? 2 : -1) << "\n";
  } catch (const sim::QueryUsageError& e) {
    std::fprintf(stderr, "brimlow query: %s\n", e.what());
    return 2;
  } catch (const sim::SimulationError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

Command add_query_command(CLI::App& app) {
  // Parsing writes the flag after this function has returned; the copy held by the returned lambda
  // keeps it alive until then.
  auto pretty = std::make_shared<bool>(false);
  auto* cmd = app.add_subcommand("query", "Ask the module a query command and print the answer as JSON");
  // Parsing stops at the first argument that is not an option of this subcommand, and the rest
  // stays in remaining(). So "-s" after the command name reaches the query instead of being
  // refused as an unknown option, and so does a late "--pretty".
  cmd->prefix_command();
  cmd->add_flag("--pretty", *pretty,
                "Indent the JSON (by default it is printed on one line); give it before the command");
  cmd->footer(
      "Each argument that parses whole as a number is passed as a double; -s TEXT passes TEXT as text;\n"
      "anything else is text. Commands, with an example each:\n"
      "  sf_get_check_sum [machine|exportedFcn|makefile|target]   Brimlow's checksums (1x4)\n"
      "    brimlow query sf_get_check_sum makefile\n"
      "  sf_get_check_sum chart N                                 chart N of Brimlow (5, 6, 7)\n"
      "    brimlow query sf_get_check_sum chart 6\n"
      "  sf_get_check_sum library Marrowfield [N]                 the library, or its chart N (2)\n"
      "    brimlow query sf_get_check_sum library Marrowfield 2\n"
      "  get_testpoint_info MACHINE N                             the chart's test point\n"
      "    brimlow query get_testpoint_info Marrowfield 2\n"
      "  get_autoinheritance_info MACHINE N CHECKSUM              the chart's ports, under its checksum\n"
      "    brimlow query get_autoinheritance_info Brimlow 6 LslHtuTfbWVT29sRzQidG\n"
      "  get_eml_resolved_functions_info MACHINE N                the library functions the chart resolved\n"
      "    brimlow query get_eml_resolved_functions_info Brimlow 5\n"
      "  sf_mex_unlock                                            clears the module's lock; no answer\n"
      "    brimlow query sf_mex_unlock\n"
      "  sf_debug_api machines|charts|coverage|reports|clear_coverage|clear_reports\n"
      "    brimlow query sf_debug_api machines                  (empty in a fresh process)\n"
      "A chart number that is none of the machine's charts gives zeros or a 0x0 array;\n"
      "a call nobody answers ends with \"Unsuccessful command.\" and exit status 1.");
  // remaining() is read when the lambda runs, since it is filled only by parsing.
  return {cmd, [cmd, pretty] { return run_query(cmd->remaining(), *pretty); }};
}

}  // namespace cli
