// brimlow: runs the module's blocks and models over real data, and asks the
// module its queries.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <exception>

#include "cli/block_command.h"
#include "cli/query_command.h"
#include "cli/simulate_command.h"
#include "host/runtime/runtime_state.h"

namespace {

// Ctrl-C becomes the host's user interrupt: the running step stops at its
// next interrupt poll, and a read waiting for input returns.
void on_interrupt(int) { host::request_user_interrupt(); }

void install_interrupt_handler() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read must return
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"brimlow: runs the unmanned-aircraft model's compiled charts and answers the module's queries"};
  app.require_subcommand(1);

  cli::BlockOptions block;
  std::string format = "raw";
  auto* block_cmd = app.add_subcommand("block", "Run one block from start to terminate over input records");
  block_cmd->add_option("machine", block.machine, "Machine name (Brimlow, Marrowfield)")->required();
  block_cmd->add_option("chart", block.chart, "Chart file number (5, 6, 7 of Brimlow; 2 of Marrowfield)")->required();
  block_cmd->add_option("--steps", block.steps, "Run N steps (default: one per whole input record)")
      ->check(CLI::NonNegativeNumber);
  block_cmd->add_option("--in", block.in, "Input file (default: standard input)");
  block_cmd->add_option("--out", block.out, "Output file (default: standard output)");
  block_cmd->add_option("--format", format, "Record format: raw (little-endian bytes) or csv")
      ->check(CLI::IsMember({"raw", "csv"}));
  block_cmd->add_option("--path", block.path, "The block's path in its model");
  block_cmd->add_option("--save-state", block.save_state, "Save the block's snapshot after its last step (MAT-file)");
  block_cmd->add_option("--load-state", block.load_state, "Apply a saved snapshot before the first step (MAT-file)");
  block_cmd->add_option("--coverage", block.coverage,
                        "Record coverage over the run and write it as JSON (what sf_debug_api coverage answers)");
  block_cmd->footer(
      "Per step the block reads its input ports in port order and writes its output ports 1 and up.\n"
      "  Brimlow 5: 80 bytes in, 10 doubles out    Brimlow 6: 83 bytes in, 80 bytes out\n"
      "  Brimlow 7: 33 doubles in, 33 doubles out  Marrowfield 2: Lat, Lon, Alt in; CellID1-7, TA1-7 out\n"
      "A step that stops writes nothing; its error goes to stderr and the exit status is 1.");

  std::vector<std::string> query_words;
  auto* query_cmd = app.add_subcommand("query", "Ask the module a query command and print the answer as JSON");
  query_cmd->prefix_command();
  query_cmd->footer(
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

  int steps = 0;
  auto* simulate_cmd = app.add_subcommand("simulate", "Run the built-in default model and print a summary");
  simulate_cmd->add_option("--steps", steps, "Number of steps (default: until the built-in capture is used up)")
      ->check(CLI::PositiveNumber);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  install_interrupt_handler();
  try {
    if (*block_cmd) {
      block.format = format == "csv" ? cli::Format::csv : cli::Format::raw;
      return cli::run_block(block);
    }
    if (*query_cmd) return cli::run_query(query_cmd->remaining());
    return cli::run_simulate(steps);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brimlow: %s\n", e.what());
    return 1;
  }
}
