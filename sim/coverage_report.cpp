/*
 * Builds the coverage report by joining the points each chart instance registered with the counts
 * the host's recorder holds for them. For each instance, points_of turns the registrations into
 * JSON points, with compounds_of and evaluations supplying the compound decisions, and totals_of
 * sums the finished points. The registrations decide what is listed, so a point that was not
 * reached still appears, with zero counts. The shared runtime state is only read, and must not
 * change while the report is made.
 */
#include "sim/coverage_report.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "charts/common/chart_definitions.h"
#include "host/runtime/runtime_state.h"

namespace sim {

namespace {

using json = nlohmann::ordered_json;

constexpr const char* kAbout =
    "brimlow coverage report: per block, every coverage point its chart registered, each outcome's count, and "
    "totals per kind";

// The kinds a report counts, by the names it gives them.
struct Kind {
  int code;
  const char* name;
};
constexpr Kind kFunction{SF_COV_SCRIPT, "function"}, kDecision{SF_COV_DECISION, "decision"},
    kCondition{SF_COV_CONDITION, "condition"}, kCompound{SF_COV_MCDC, "compound decision"},
    kLoop{SF_COV_FOR, "loop"};
constexpr Kind kKinds[] = {kFunction, kDecision, kCondition, kCompound, kLoop};

// The script every point lies in; the charts have one, script 0.
constexpr int kScript = 0;

// One registered instance and what the recorder counted for it.
struct Instance {
  // Refers into the runtime's registrations, so an Instance must not outlive them.
  const host::InstanceRegistration& reg;
  sf_numbers numbers;
  const chart::ScriptData* script;  // the chart's definition, for the points' lines; null for an unknown chart

  // An outcome without an entry in the recorder's map counts as 0. All seven parts of the key must
  // match.
  long count(const Kind& kind, int point, int outcome) const {
    auto it = host::runtime().coverage.find(
        {numbers.machine, numbers.chart, numbers.instance, kind.code, kScript, point, outcome});
    return it == host::runtime().coverage.end() ? 0 : it->second;
  }
};

// The index in outcomes doubles as the recorded outcome value, so the names must stand in that
// order.
json point(const Instance& in, const Kind& kind, int number, int line, const std::vector<const char*>& outcomes) {
  json out = json::array();
  for (size_t k = 0; k < outcomes.size(); ++k)
    out.push_back({{"outcome", outcomes[k]}, {"count", in.count(kind, number, static_cast<int>(k))}});
  return {{"kind", kind.name}, {"number", number}, {"line", line}, {"outcomes", out}};
}

// The outcomes by their recorded values: 0 first.
const std::vector<const char*> kBranchOutcomes = {"false", "true"};
const std::vector<const char*> kLoopOutcomes = {"ended", "iterated"};
const std::vector<const char*> kFunctionOutcomes = {"entered"};

template <class Points>
int line_of(const Points& points, int number) {
  return number >= 0 && static_cast<size_t>(number) < points.size() ? points[static_cast<size_t>(number)].line : 0;
}

// A compound decision: its number, its conditions first .. first + count - 1, its line.
struct Compound {
  int number, first, count, line;
};

// A registration gives only a decision's first condition, so the count is the distance to the next
// decision's first or, for the last one, to the total. With firsts 0 and 2 and a total of 5, the
// decisions get conditions 0 to 1 and 2 to 4. This needs the decisions in ascending order of first
// condition.
std::vector<Compound> compounds_of(const Instance& in) {
  std::vector<Compound> list;
  const auto& decisions = in.reg.decisions;  // number, start, end, first condition
  // Element 3 serves as the total number of conditions. A shorter list gives 0, which leaves the
  // last decision without conditions.
  int conditions = in.reg.script.size() > 3 ? in.reg.script[3] : 0;
  for (size_t k = 0; k < decisions.size(); ++k) {
    int first = decisions[k].at(3);
    int next = k + 1 < decisions.size() ? decisions[k + 1].at(3) : conditions;
    int line = in.script ? line_of(in.script->decision_points, decisions[k].at(0)) : 0;
    list.push_back({decisions[k].at(0), first, std::max(next - first, 0), line});
  }
  return list;
}

// One evaluation seen: each condition 'T', 'F' or '-' (not evaluated), and the outcome.
struct Evaluation {
  std::string conditions;
  int outcome;
  long count;
};

// Picks this decision's entries out of the combinations of all instances and spells each as one
// letter per condition. With first = 2 and count = 3, condition 2 true and 3 false give "TF-".
std::vector<Evaluation> evaluations(const Instance& in, const Compound& c) {
  std::vector<Evaluation> seen;
  for (const auto& [key, count] : host::runtime().combinations) {
    const auto& [machine, chart, instance, script, point, outcome, vector] = key;
    if (machine != in.numbers.machine || chart != in.numbers.chart || instance != in.numbers.instance ||
        script != kScript || point != c.number)
      continue;
    std::string text(static_cast<size_t>(c.count), '-');
    for (const auto& [condition, value] : vector) {
      // Condition numbers run on from one decision to the next, so they are shifted to start at 0
      // here. One that falls outside this decision is dropped, not written past the text.
      int at = condition - c.first;
      if (at >= 0 && at < c.count) text[static_cast<size_t>(at)] = value ? 'T' : 'F';
    }
    seen.push_back({text, outcome, count});
  }
  return seen;
}

// Whether two evaluations differ in condition i alone (a condition one of
// them did not evaluate differs in nothing) and in their outcome.
bool shows(const Evaluation& a, const Evaluation& b, size_t i) {
  // Condition i must have been evaluated on both sides. "TT" true and "TF" false show condition 1;
  // "F-" false and "TT" true show condition 0, since the unevaluated second condition is passed
  // over.
  if (a.outcome == b.outcome || a.conditions[i] == '-' || b.conditions[i] == '-') return false;
  if (a.conditions[i] == b.conditions[i]) return false;
  for (size_t j = 0; j < a.conditions.size(); ++j) {
    if (j != i && a.conditions[j] != '-' && b.conditions[j] != '-' && a.conditions[j] != b.conditions[j]) return false;
  }
  return true;
}

json compound_point(const Instance& in, const Compound& c) {
  json p = point(in, kCompound, c.number, c.line, kBranchOutcomes);
  std::vector<Evaluation> seen = evaluations(in, c);
  json conditions = json::array(), combinations = json::array(), shown = json::array();
  // These are the same numbers that the condition points carry, not positions within the decision.
  for (int k = 0; k < c.count; ++k) conditions.push_back(c.first + k);
  for (const Evaluation& e : seen) {
    combinations.push_back(
        {{"conditions", e.conditions}, {"outcome", kBranchOutcomes[e.outcome != 0]}, {"count", e.count}});
  }
  for (size_t i = 0; i < static_cast<size_t>(c.count); ++i) {
    bool found = false;
    // shows treats both evaluations alike, so each pair is tried once, and the first that fits
    // ends the search.
    for (size_t a = 0; a < seen.size() && !found; ++a)
      for (size_t b = a + 1; b < seen.size() && !found; ++b) found = shows(seen[a], seen[b], i);
    if (found) shown.push_back(c.first + static_cast<int>(i));
  }
  p["conditions"] = conditions;
  p["combinations"] = combinations;
  p["conditions_shown"] = shown;
  return p;
}

json points_of(const Instance& in) {
  json points = json::array();
  // The function begins the script (position 0), on its first line.
  points.push_back(point(in, kFunction, 0, 1, kFunctionOutcomes));
  for (const auto& f : in.reg.fors) {
    int line = in.script ? line_of(in.script->for_loops, f.at(0)) : 0;
    points.push_back(point(in, kLoop, f.at(0), line, kLoopOutcomes));
  }
  for (const auto& i : in.reg.ifs) {
    int line = in.script ? line_of(in.script->if_points, i.at(0)) : 0;
    points.push_back(point(in, kDecision, i.at(0), line, kBranchOutcomes));
  }
  std::vector<Compound> compounds = compounds_of(in);
  for (const Compound& c : compounds) {
    for (int k = 0; k < c.count; ++k) {
      // A condition takes the line of its decision, and compound_decision links it back to that
      // decision.
      json p = point(in, kCondition, c.first + k, c.line, kBranchOutcomes);
      p["compound_decision"] = c.number;
      points.push_back(p);
    }
  }
  for (const Compound& c : compounds) points.push_back(compound_point(in, c));
  return points;
}

// Two decimals, as gcov prints it; a kind without outcomes counts as whole.
double percent(long part, long whole) { return whole ? std::round(10000.0 * part / whole) / 100 : 100.0; }

// Per kind: the outcomes, those reached, and for compound decisions their
// conditions and those shown to decide alone.
json totals_of(const json& points) {
  // Works on finished JSON points, so the same code totals one block or all of them. Every kind
  // gets an entry; one without points has 0 outcomes and 100 percent.
  json totals = json::object();
  for (const Kind& kind : kKinds) {
    long outcomes = 0, reached = 0, conditions = 0, shown = 0;
    for (const json& p : points) {
      if (p["kind"] != kind.name) continue;
      for (const json& o : p["outcomes"]) {
        ++outcomes;
        // Adds 1 for an outcome seen at least once, however high its count.
        reached += o["count"].get<long>() > 0;
      }
      if (p.contains("conditions")) {
        conditions += static_cast<long>(p["conditions"].size());
        shown += static_cast<long>(p["conditions_shown"].size());
      }
    }
    // One outcome reached out of three gives round(3333.33) / 100 = 33.33.
    json t = {{"outcomes", outcomes}, {"reached", reached}, {"percent", percent(reached, outcomes)}};
    if (kind.code == SF_COV_MCDC) {
      t["conditions"] = conditions;
      t["conditions_shown"] = shown;
      t["conditions_percent"] = percent(shown, conditions);
    }
    totals[kind.name] = t;
  }
  return totals;
}

// A number that no machine registered still gets a name, such as "machine 3".
std::string machine_name(uint32_t number) {
  for (const host::MachineRegistration& m : host::runtime().machines)
    if (m.number == number) return m.name;
  return "machine " + std::to_string(number);
}

}  // namespace

json coverage_report() {
  json blocks = json::array(), all_points = json::array();
  for (const host::ChartRegistration& c : host::runtime().charts) {
    std::string machine = machine_name(c.machine);
    const chart::ChartDefinition* def = chart::find_definition(machine, c.chart_file_number);
    for (const host::InstanceRegistration& reg : c.instances) {
      Instance in{reg, {c.machine, c.number, reg.number}, def ? &def->script : nullptr};
      json points = points_of(in);
      // Gathered in one list so that the closing totals count outcomes over all blocks instead of
      // averaging the blocks' percentages.
      for (const json& p : points) all_points.push_back(p);
      blocks.push_back({{"block", reg.path},
                        {"machine", machine},
                        {"chart", c.chart_file_number},
                        {"function", reg.function},
                        {"points", points},
                        {"totals", totals_of(points)}});
    }
  }
  return {{"about", kAbout}, {"blocks", blocks}, {"totals", totals_of(all_points)}};
}

}  // namespace sim
