/*
 * Derives a unit from a model in two forms that have to agree: unit_of gives the variables and a
 * stripped model, and unit_model_text gives the JSON model file. The text keeps the sinks that
 * unit_of strips, because they decide which outputs exist and in what order. A value reference is
 * a variable's place in the list, so the order of blocks, ports and sinks is part of the unit's
 * interface. chart_checksums reads a started run, and instantiation_token hashes its numbers after
 * the model text.
 */
#include "sim/fmu/unit.h"

#include <nlohmann/json.hpp>
#include <set>

#include "owned_array.h"
#include "truncate.h"
#include "sim/model_check.h"

namespace fmu {

namespace {

using json = nlohmann::ordered_json;

// The chart is used without a null test: unit_of has already refused a block without one by the
// time its ports get here. An unknown block and an unknown port both end in the throw below.
const sim::PortInfo& port_info(const sim::Model& model, const sim::PortRef& ref, Causality causality) {
  for (const sim::ModelBlock& b : model.blocks) {
    if (b.name != ref.block) continue;
    const sim::ChartInfo* chart = sim::find_chart(b.machine, b.chart);
    const auto& ports = causality == Causality::input ? chart->inputs : chart->outputs;
    for (const sim::PortInfo& p : ports)
      if (p.name == ref.port) return p;
  }
  throw sim::ModelError(sim::entry_name(model, "") + "no port '" + ref.text() + "'");
}

void add_variable(Unit& unit, const sim::Model& model, const sim::PortRef& ref, Causality causality) {
  const sim::PortInfo& info = port_info(model, ref, causality);
  if (info.type != SS_UINT8 && info.type != SS_DOUBLE)
    throw sim::ModelError(sim::entry_name(model, "") + "port '" + ref.text() +
                          "' is neither uint8 nor double, so no variable of a unit can carry it");
  // With several blocks the block's name is kept, so that ports of the same name in two blocks
  // stay apart.
  std::string name = model.blocks.size() == 1 ? ref.port : ref.text();
  // The list's size before the push gives the reference: the first variable gets 1, the third 3.
  // Unit::find relies on this and on nothing being removed or reordered later.
  unit.variables.push_back(
      {name, static_cast<uint32_t>(unit.variables.size()) + kTimeReference + 1, causality, ref, info});
}

std::set<std::string> connected_inputs(const sim::Model& model) {
  std::set<std::string> fed;
  for (const sim::Connection& c : model.connections) fed.insert(c.to.text());
  return fed;
}

// 64-bit FNV-1a from a chosen start, so two starts give two independent halves.
uint64_t fnv1a(const std::string& bytes, uint64_t hash) {
  // The unsigned char keeps bytes above 127 from being sign-extended into the upper bits, and the
  // product is meant to wrap modulo 2^64.
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

// With three variables, 1 to 3 are found, while 0, which is time, and 4 give null. The pointer
// holds only as long as the list is unchanged.
const Variable* Unit::find(uint32_t value_reference) const {
  if (value_reference <= kTimeReference || value_reference > variables.size()) return nullptr;
  return &variables[value_reference - kTimeReference - 1];
}

Unit unit_of(const sim::Model& model) {
  Unit unit;
  std::set<std::string> fed = connected_inputs(model);
  for (const sim::ModelBlock& b : model.blocks) {
    const sim::ChartInfo* chart = sim::find_chart(b.machine, b.chart);
    if (!chart) throw sim::ModelError(sim::entry_name(model, "") + "the module holds no chart " + sim::chart_name(b.machine, b.chart));
    for (const sim::PortInfo& p : chart->inputs) {
      sim::PortRef ref{b.name, p.name};
      if (!fed.count(ref.text())) add_variable(unit, model, ref, Causality::input);
    }
  }
  // A port that several sinks take becomes one variable, placed where it first appears.
  std::set<std::string> taken;
  for (const sim::Sink& s : model.sinks) {
    for (const sim::PortRef& ref : s.from)
      if (taken.insert(ref.text()).second) add_variable(unit, model, ref, Causality::output);
  }
  unit.model = model;
  unit.model.sources.clear();
  unit.model.sinks.clear();
  unit.model.inputs.clear();
  // The inputs are rebuilt from the variables, so the model lists them in value-reference order.
  for (const Variable& v : unit.variables)
    if (v.causality == Causality::input) unit.model.inputs.push_back(v.port);
  unit.model.steps = 0;  // the importer steps the unit
  unit.model.coverage.clear();
  for (sim::ModelBlock& b : unit.model.blocks) b.save_state.clear();
  return unit;
}

// The ordered JSON keeps keys as they are inserted. The token hashes this text, so a change to the
// key order, the indentation or even the note gives every unit a new token.
std::string unit_model_text(const sim::Model& model, const std::vector<std::pair<std::string, std::string>>& states) {
  json root;
  root["name"] = model.name;
  root["notes"] = {{"about", "The model this co-simulation unit runs. Its inputs are the block inputs that no "
                             "connection feeds, its outputs the ports its sinks take; the importer steps it, so "
                             "'steps' is not used."}};
  root["sample_time"] = model.sample_time;
  root["steps"] = 0;
  root["checks"] = model.checks;
  root["blocks"] = json::array();
  for (const sim::ModelBlock& b : model.blocks) {
    json block = {{"name", b.name}, {"machine", b.machine}, {"chart", b.chart}, {"path", b.path},
                  {"sample_time", b.sample_time}, {"code_generation", b.host.code_generation},
                  {"external_mode", b.host.external_mode}};
    // The archive's name for the snapshot is written, not the path in b.load_state, which need not
    // exist where the unit is unpacked.
    for (const auto& [name, file] : states)
      if (name == b.name) block["load_state"] = file;
    root["blocks"].push_back(block);
  }
  root["connections"] = json::array();
  for (const sim::Connection& c : model.connections)
    root["connections"].push_back({{"from", c.from.text()}, {"to", c.to.text()}});
  root["inputs"] = json::array();
  // Going through unit_of keeps one rule for which inputs are open. The loop's range binds to a
  // member of the temporary Unit, which keeps that whole Unit alive until the loop ends.
  for (const Variable& v : unit_of(model).variables)
    if (v.causality == Causality::input) root["inputs"].push_back(v.port.text());
  root["sinks"] = json::array();
  for (const sim::Sink& s : model.sinks) {
    json from = json::array();
    for (const sim::PortRef& ref : s.from) from.push_back(ref.text());
    root["sinks"].push_back({{"name", s.name}, {"from", from}});
  }
  return root.dump(2) + "\n";
}

std::vector<std::array<uint32_t, 4>> chart_checksums(sim::Run& run) {
  std::vector<std::array<uint32_t, 4>> all;
  for (const sim::ModelBlock& b : run.model().blocks) {
    host::OwnedArray form(run.engine().get_sim_state(run.block(b.name)));
    const mxArray* numbers = mxGetField_700(form.get(), 0, "chartChecksum");
    // Starts at zero, so a missing field, one that is not double or one with fewer than four
    // numbers leaves zeros, and the result still has one entry per block.
    std::array<uint32_t, 4> checksum{};
    for (size_t i = 0; numbers && mxIsDouble(numbers) && i < 4 && i < mxGetNumberOfElements(numbers); ++i)
      checksum[i] = host::truncate_to_uint32_mod(mxGetPr(numbers)[i]);
    all.push_back(checksum);
  }
  return all;
}

std::string instantiation_token(const std::string& model_text, const std::vector<std::array<uint32_t, 4>>& checksums) {
  std::string bytes = model_text;
  // The space after each number keeps 1, 23 apart from 12, 3: "1 23 " against "12 3 ".
  for (const auto& numbers : checksums)
    for (uint32_t n : numbers) bytes += std::to_string(n) + " ";
  // The second start depends on the first hash, so a has to be computed before b.
  uint64_t a = fnv1a(bytes, 14695981039346656037ull), b = fnv1a(bytes, a ^ 0x9e3779b97f4a7c15ull);
  // The groups take 32, 16 and 16 bits of a, then 16 and 48 bits of b. That is 32 digits, four
  // dashes and two braces: 38 characters and the terminator, which fit in 40.
  char text[40];
  std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%04x-%012llx}", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xffff), static_cast<unsigned>(a & 0xffff),
                static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xffffffffffffull));
  return text;
}

}  // namespace fmu
