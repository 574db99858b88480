// `brimlow coverage show FILE`: a coverage report (written by --coverage)
// summed up per block in the manner of gcov's summary, followed by every
// outcome that was never reached.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"

namespace cli {

namespace {

using json = nlohmann::ordered_json;

// The kinds in the order they are summed up, with the words for their outcomes.
struct KindLine {
  const char* kind;
  const char* heading;
};
// The order here is the order of printing, and each kind must be spelled as the key under which
// the report's totals hold it.
constexpr KindLine kKindLines[] = {{"function", "Functions entered"},
                                   {"decision", "Decision outcomes reached"},
                                   {"condition", "Condition outcomes reached"},
                                   {"compound decision", "Compound decision outcomes reached"},
                                   {"loop", "Loop outcomes reached"}};

void print_totals(const json& totals) {
  for (const KindLine& k : kKindLines) {
    // A kind that the report lacks, or that has no outcomes, gets no line, so a block without
    // loops shows no loop percentage at all.
    if (!totals.contains(k.kind) || totals[k.kind]["outcomes"] == 0) continue;
    const json& t = totals[k.kind];
    std::printf("%s:%.2f%% of %ld\n", k.heading, t["percent"].get<double>(), t["outcomes"].get<long>());
    // Only totals that carry a nonzero "conditions" count get this second line, which has its own
    // percentage and its own base, apart from the outcomes above.
    if (t.contains("conditions") && t["conditions"] != 0)
      std::printf("Conditions shown to decide their compound decision alone:%.2f%% of %ld\n",
                  t["conditions_percent"].get<double>(), t["conditions"].get<long>());
  }
}

std::string place(const json& p) {
  return "line " + std::to_string(p["line"].get<int>()) + ": " + p["kind"].get<std::string>() + " " +
         std::to_string(p["number"].get<int>());
}

// Joins the combinations as conditions, outcome and count: "TF" with outcome "false" seen 4 times
// and "TT" with "true" seen once become "TF false 4, TT true 1".
std::string combinations_seen(const json& p) {
  std::string seen;
  for (const json& c : p["combinations"])
    seen += (seen.empty() ? "" : ", ") + c["conditions"].get<std::string>() + " " + c["outcome"].get<std::string>() +
            " " + std::to_string(c["count"].get<long>());
  // A point that was never evaluated has no combinations, and "none" keeps the parentheses around
  // this text from standing empty.
  return seen.empty() ? "none" : seen;
}

// Every outcome never reached, and every condition of a compound decision
// that no two combinations seen show to decide the outcome alone, in the
// order of their lines.
void print_unreached(const json& points) {
  std::vector<std::pair<int, std::string>> lines;
  for (const json& p : points) {
    int line = p["line"].get<int>();
    for (const json& o : p["outcomes"]) {
      if (o["count"] != 0) continue;
      std::string text = place(p) + " never " + o["outcome"].get<std::string>();
      if (p.contains("compound_decision"))
        text += " (of compound decision " + std::to_string(p["compound_decision"].get<int>()) + ")";
      lines.emplace_back(line, text);
    }
    // Points without a "conditions" list have only outcomes to check, so they are done here.
    if (!p.contains("conditions")) continue;
    for (const json& c : p["conditions"]) {
      bool shown = false;
      // A condition counts as shown when its number also stands in "conditions_shown"; the search
      // is linear over that list.
      for (const json& s : p["conditions_shown"]) shown = shown || s == c;
      if (!shown)
        lines.emplace_back(line, place(p) + ": condition " + std::to_string(c.get<int>()) +
                                     " never shown to decide the outcome alone (combinations seen: " +
                                     combinations_seen(p) + ")");
    }
  }
  // The sort compares lines only and is stable, so entries of one line stay in the report's order,
  // with a point's outcomes ahead of its conditions.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::printf("%s\n", lines.empty() ? "Every outcome was reached." : "Never reached:");
  for (const auto& [line, text] : lines) std::printf("  %s\n", text.c_str());
}

int run_show(const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "brimlow: cannot open %s\n", file.c_str());
    return 3;
  }
  json report;
  // Parsing and printing share one try block, since at() and get() throw when a key is missing or
  // a value has the wrong type. Blocks printed before such an error stay on standard output,
  // although the status is then 3.
  try {
    report = json::parse(in);
    for (const json& b : report.at("blocks")) {
      std::printf("Block '%s' (%s %d, function %s)\n", b.at("block").get<std::string>().c_str(),
                  b.at("machine").get<std::string>().c_str(), b.at("chart").get<int>(),
                  b.at("function").get<std::string>().c_str());
      print_totals(b.at("totals"));
      print_unreached(b.at("points"));
      std::printf("\n");
    }
    // With a single block the overall totals would only repeat that block's own.
    if (report.at("blocks").size() > 1) {
      std::printf("All blocks\n");
      print_totals(report.at("totals"));
    }
  } catch (const json::exception& e) {
    std::fprintf(stderr, "brimlow: %s is not a coverage report of brimlow's --coverage: %s\n", file.c_str(), e.what());
    return 3;
  }
  return 0;
}

}  // namespace

Command add_coverage_command(CLI::App& app) {
  // The parser writes into this string after the function has returned, so the returned callable
  // shares its ownership.
  auto file = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand("coverage", "Sum up a coverage report that --coverage wrote");
  cmd->require_subcommand(1);
  auto* show =
      cmd->add_subcommand("show", "Per block: the share of each kind's outcomes reached, and those never reached");
  show->add_option("file", *file, "The coverage report (JSON)")->required();
  // The command handed back is "coverage", not "show": main asks the top-level subcommand whether
  // it was chosen, and require_subcommand(1) has by then made sure that "show" was given.
  return {cmd, [file] { return run_show(*file); }};
}

}  // namespace cli
