// `brimlow info MACHINE CHART`: one chart described for people, as text or
// as the JSON it is built from.
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/chart_arguments.h"
#include "cli/commands.h"
#include "cli/number_text.h"
#include "sim/chart_catalog.h"
#include "sim/chart_description.h"

namespace cli {

namespace {

using json = nlohmann::ordered_json;

// The member json hides the alias of the same name inside this struct only; elsewhere in the file
// json is the type.
struct InfoOptions {
  std::string machine;
  double chart = 0;
  bool json = false;
  bool towers = false;
};

// Strings come back without JSON's quotes and numbers go through number_text. A value that is
// neither, such as null or a boolean, makes get<double> throw.
std::string text(const json& j) { return j.is_string() ? j.get<std::string>() : number_text(j.get<double>()); }

// Prints one padded row per port. Longer texts are not cut, so they push the later columns to the
// right.
void print_ports(const char* heading, const json& ports) {
  std::printf("%s\n", heading);
  for (const json& p : ports) {
    // Width and type are joined first so that they are padded as one column: a width of 80 and
    // type "uint8" give "80 x uint8", filled up to 12 characters.
    std::string shape = std::to_string(p["width"].get<int>()) + " x " + text(p["type"]);
    std::printf("  port %-2d %-9s %-12s %-10s %s\n", p["port"].get<int>(), text(p["name"]).c_str(), shape.c_str(),
                text(p["unit"]).c_str(), text(p["meaning"]).c_str());
  }
}

void print_snapshot(const json& elements) {
  std::printf("Snapshot elements, in layout order\n");
  // Numbers the elements from 1 in the order of the array, which is the layout order that the
  // heading promises; sorting them here would make it untrue.
  int k = 0;
  for (const json& e : elements) {
    std::string size = std::to_string(e["size"][0].get<int>()) + "x" + std::to_string(e["size"][1].get<int>());
    std::string cls = text(e["class"]);
    // The class is padded to 7 characters so that the notes line up: "double" gets 1 space. The
    // test for shorter names matters because the sizes are unsigned, and 7 minus a larger size
    // would wrap to a huge count.
    if (e["may_be_empty"].get<bool>()) cls += std::string(cls.size() < 7 ? 7 - cls.size() : 0, ' ') +
                                              "  empty until the variable's first use";
    std::printf("  %2d  %-26s %7s %s\n", ++k, text(e["name"]).c_str(), size.c_str(), cls.c_str());
  }
}

void print_towers(const json& towers) {
  std::printf("\nTower table\n  %3s  %7s  %11s  %12s  %8s\n", "row", "cell id", "latitude", "longitude", "altitude");
  for (const json& t : towers) {
    std::printf("  %3d  %7s  %11s  %12s  %8s\n", t["row"].get<int>(), text(t["cell_id"]).c_str(),
                text(t["latitude"]).c_str(), text(t["longitude"]).c_str(), text(t["altitude"]).c_str());
  }
}

// Lays out the same JSON that --json prints, so a key renamed in the description has to be renamed
// here too.
void print_text(const json& d) {
  std::printf("%s %s: %s\n", text(d["machine"]).c_str(), text(d["chart"]).c_str(), text(d["title"]).c_str());
  std::printf("Sample time: %s\n\n", text(d["sample_time_meaning"]).c_str());
  print_ports("Inputs", d["inputs"]);
  print_ports("Outputs", d["outputs"]);
  std::printf("\nEncoding: %s\n\n", text(d["encoding"]).c_str());
  print_snapshot(d["snapshot"]);
  std::printf("\nChecksum:");
  for (const json& w : d["checksum"]) std::printf(" %s", text(w).c_str());
  std::printf("\n");
  // The key is there only if run_info added it for --towers.
  if (d.contains("towers")) print_towers(d["towers"]);
}

// Refuses an unknown chart, or --towers for a chart without towers, with status 2 before anything
// is printed on standard output. After that one description serves both forms of output.
int run_info(const InfoOptions& o) {
  const sim::ChartInfo* chart = sim::find_chart(o.machine, o.chart);
  if (!chart) {
    std::fprintf(stderr, "brimlow info: the module holds no chart %s; its charts are %s\n",
                 sim::chart_name(o.machine, o.chart).c_str(), sim::chart_list().c_str());
    return 2;
  }
  // Must follow the null check above, since it dereferences the chart.
  if (o.towers && !sim::has_towers(*chart)) {
    std::fprintf(stderr, "brimlow info: %s has no tower table; --towers is for the cell sensor, Marrowfield 2\n",
                 chart->name().c_str());
    return 2;
  }
  json d = sim::describe_chart(*chart);
  if (o.towers) d["towers"] = sim::describe_towers();
  // dump() without an indent writes no line breaks, which keeps the description on one line.
  if (o.json) std::cout << d.dump() << "\n";
  else print_text(d);
  return 0;
}

}  // namespace

Command add_info_command(CLI::App& app) {
  // Shared with the returned callable, because the parser's references into it are used after this
  // function returns.
  auto options = std::make_shared<InfoOptions>();
  InfoOptions& o = *options;
  auto* cmd = app.add_subcommand("info", "Describe one chart: ports, units, encoding, snapshot layout, checksum");
  add_chart_arguments(cmd, o.machine, o.chart);
  cmd->add_flag("--json", o.json, "Print the description as JSON, on one line");
  cmd->add_flag("--towers", o.towers, "Also list the cell sensor's tower table (Marrowfield 2)");
  return {cmd, [options] { return run_info(*options); }};
}

}  // namespace cli
