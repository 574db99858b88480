// `brimlow state show FILE` and `brimlow state check FILE --for MACHINE
// CHART`: what a snapshot file holds, and whether it would load.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/number_text.h"
#include "sim/chart_catalog.h"
#include "sim/snapshot_check.h"
#include "sim/snapshot_contents.h"
#include "sim/snapshot_file.h"

namespace cli {

namespace {

using json = nlohmann::ordered_json;

// Values shown of a longer array in text; JSON shows them all.
constexpr size_t kValuesShown = 8;

// Shared by both subcommands: json is set only by show, for_chart only by check.
struct StateOptions {
  std::string file;
  bool json = false;
  std::vector<std::string> for_chart;  // machine, chart number
};

// Joins the dimensions with "x" and adds the class: a size of [1, 4] and class double give "1x4
// double".
std::string size_text(const json& value) {
  std::string s;
  for (const json& d : value["size"]) s += (s.empty() ? "" : "x") + std::to_string(d.get<size_t>());
  return s + " " + value["class"].get<std::string>();
}

// Text is quoted, and a value with neither text nor values gives an empty string. Longer arrays
// are cut: ten numbers show the first eight and then " ... (2 more)".
std::string values_text(const json& value) {
  if (value.contains("text")) return "'" + value["text"].get<std::string>() + "'";
  if (!value.contains("values")) return "";
  const json& v = value["values"];
  if (v.empty()) return "(empty)";
  std::string s;
  for (size_t i = 0; i < v.size() && i < kValuesShown; ++i)
    s += (i ? " " : "") + (v[i].is_string() ? v[i].get<std::string>() : number_text(v[i].get<double>()));
  if (v.size() > kValuesShown) s += " ... (" + std::to_string(v.size() - kValuesShown) + " more)";
  return s;
}

// Prints a heading, one aligned row per element, then the remaining fields, with the pending input
// always mentioned.
void print_contents(const sim::SnapshotContents& c) {
  std::printf("%s: a snapshot of %s, chart checksum %s\n", c.path.c_str(), sim::chart_name(c.machine, c.chart).c_str(),
              values_text(c.checksum).c_str());
  auto name_of = [](const sim::SnapshotContentsElement& e) {
    return e.name + (e.declared_in.empty() ? "" : " (" + e.declared_in + ")");
  };
  // A first pass finds the longest name, including the part in parentheses, so that the columns
  // after it line up.
  int width = 0, k = 0;
  for (const sim::SnapshotContentsElement& e : c.elements) width = std::max(width, static_cast<int>(name_of(e).size()));
  for (const sim::SnapshotContentsElement& e : c.elements) {
    std::printf("  %2d  %-*s  %-10s %-14s %s\n", ++k, width, name_of(e).c_str(), e.kind.c_str(),
                size_text(e.value).c_str(), values_text(e.value).c_str());
  }
  // Becomes true only when a pending input field that holds something is printed, so a missing
  // field and an empty one both end in the "none" line.
  bool pending = false;
  for (const auto& [field, value] : c.other_fields) {
    bool is_pending = field == sim::kPendingInputField;
    bool empty = false;
    // One zero dimension is enough to make the value empty, as in 0x0 or 1x0. A value without a
    // size counts as not empty.
    for (const auto& d : value.value("size", nlohmann::ordered_json::array())) empty = empty || d == 0;
    if (is_pending && empty) continue;  // a file that keeps no input bytes
    pending = pending || is_pending;
    std::printf("%s: %s %s\n", is_pending ? "Pending input bytes" : field.c_str(), size_text(value).c_str(),
                values_text(value).c_str());
  }
  if (!pending) std::printf("Pending input bytes: none\n");
}

int run_show(const StateOptions& o) {
  try {
    // The file is read before anything is printed, so a file that cannot be read leaves stdout
    // empty.
    sim::SnapshotContents c = sim::read_snapshot_contents(o.file);
    if (o.json) std::cout << sim::to_json(c).dump() << "\n";
    else print_contents(c);
  } catch (const sim::SnapshotFileError& e) {
    std::fprintf(stderr, "brimlow: %s\n", e.what());
    // The same status run_check() gives for a file that would not load.
    return 3;
  }
  return 0;
}

// Checks the arguments first (status 2) and only then makes a module and tries the file (status
// 3), so a mistyped chart is not reported as a bad file.
int run_check(const StateOptions& o) {
  const std::string& machine = o.for_chart.at(0);
  char* end = nullptr;
  double chart = std::strtod(o.for_chart.at(1).c_str(), &end);
  // The number must use up the whole argument: "6x" stops at the x and is refused. Empty text
  // needs its own test, since strtod stops at its terminator and *end is 0 there too.
  if (o.for_chart[1].empty() || *end) {
    std::fprintf(stderr, "brimlow state check: --for needs a machine and a chart number, not '%s'\n",
                 o.for_chart[1].c_str());
    return 2;
  }
  if (!sim::find_chart(machine, chart)) {
    std::fprintf(stderr, "brimlow state check: the module holds no chart %s; its charts are %s\n",
                 sim::chart_name(machine, chart).c_str(), sim::chart_list().c_str());
    return 2;
  }
  sim::Module module;
  // An empty string means the file loads; any other is the reason it does not.
  std::string refusal = sim::snapshot_refusal(module, o.file, machine, chart);
  if (refusal.empty()) {
    std::printf("%s loads into %s\n", o.file.c_str(), sim::chart_name(machine, chart).c_str());
    return 0;
  }
  std::fprintf(stderr, "brimlow: %s\n", refusal.c_str());
  return 3;
}

}  // namespace

Command add_state_command(CLI::App& app) {
  auto options = std::make_shared<StateOptions>();
  // The options below are bound to fields of the shared object, which the returned lambda keeps
  // alive after this function returns.
  StateOptions& o = *options;
  auto* cmd = app.add_subcommand("state", "Show a snapshot file, or check that it loads into a chart");
  // Exactly one of show and check must be given; the lambda at the end relies on it.
  cmd->require_subcommand(1);
  auto* show = cmd->add_subcommand("show", "Show what a snapshot file holds: its chart and every element's value");
  show->add_option("file", o.file, "The snapshot file (MAT-file)")->required();
  show->add_flag("--json", o.json, "Print it as JSON, on one line, every value whole");
  show->footer("In text, arrays longer than 8 values show their first 8.");
  auto* check = cmd->add_subcommand("check", "Check that a snapshot file would load into a block of a chart");
  check->add_option("file", o.file, "The snapshot file (MAT-file)")->required();
  check->add_option("--for", o.for_chart, "The machine and chart number of the block, e.g. --for Brimlow 6")
      ->required()
      ->expected(2);
  check->footer("Exit status 0 when the file would load; else the reason on stderr and exit status 3.");
  // An App converts to true once it has been parsed, so when show was not, the subcommand given
  // was check.
  return {cmd, [options, show] { return *show ? run_show(*options) : run_check(*options); }};
}

}  // namespace cli
