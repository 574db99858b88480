/*
 * Refuses a model whose blocks, ports, writers or end of run do not fit together, and works out
 * the order its blocks step in. The checks run in sequence over the unchanged model, and the first
 * fault found is thrown as a ModelError naming the entry. Blocks go first, because later checks
 * look them up by name and need those names to be unique. Port checks then compare the model's
 * names with the chart catalog, and the ordering finds loops by failing to place a block.
 */
#include "sim/model_check.h"

#include <map>
#include <set>

#include "sim/chart_catalog.h"

namespace sim {

std::string entry_name(const Model& model, const std::string& entry) {
  return (model.origin.empty() ? std::string("the model") : model.origin) + ": " + entry;
}

namespace {

std::string indexed(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

[[noreturn]] void refuse(const Model& model, const std::string& entry, const std::string& what) {
  throw ModelError(entry_name(model, entry) + ": " + what);
}

std::string shape(const PortInfo& p) { return std::to_string(p.width) + " " + type_name(p.type); }

// Gives the first match as a pointer into the model's own list, or null when no block has the
// name; valid only while that list is unchanged.
const ModelBlock* block_named(const Model& model, const std::string& name) {
  for (const ModelBlock& b : model.blocks) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

// The port a model entry names, or a refusal that says what is wrong.
const PortInfo& port_of(const Model& model, const std::string& entry, const PortRef& ref, bool output) {
  const ModelBlock* b = block_named(model, ref.block);
  if (!b) refuse(model, entry, "no block is named '" + ref.block + "' (in '" + ref.text() + "')");
  const ChartInfo* chart = find_chart(b->machine, b->chart);
  // A block of an unknown chart can pass check_blocks when the caller allows it, but an entry that
  // names one of its ports is still refused here.
  if (!chart) refuse(model, entry, "block '" + ref.block + "' is of no chart the module holds, so it has no ports");
  const std::vector<PortInfo>& ports = output ? chart->outputs : chart->inputs;
  for (const PortInfo& p : ports) {
    if (p.name == ref.port) return p;
  }
  std::string names;
  for (const PortInfo& p : ports) names += (names.empty() ? "" : ", ") + p.name;
  refuse(model, entry, "block '" + ref.block + "' (" + chart->name() + ") has no " + (output ? "output" : "input") +
                           " port '" + ref.port + "'; its " + (output ? "outputs" : "inputs") + " are " + names);
}

void check_blocks(const Model& model, bool unknown_charts_allowed) {
  if (model.blocks.empty()) refuse(model, "blocks", "a model needs at least one block");
  std::set<std::string> names;
  for (size_t i = 0; i < model.blocks.size(); ++i) {
    const ModelBlock& b = model.blocks[i];
    std::string entry = indexed("blocks", i) + " ('" + b.name + "')";
    // Without a '.' in block names, the text "block.port" splits in one way only, which the writer
    // map's keys and the model file's port names rely on.
    if (b.name.empty() || b.name.find('.') != std::string::npos)
      refuse(model, indexed("blocks", i), "a block needs a name without a '.'");
    if (!names.insert(b.name).second) refuse(model, entry, "another block has the same name");
    if (!unknown_charts_allowed && !find_chart(b.machine, b.chart))
      refuse(model, entry, "the module holds no chart " + chart_name(b.machine, b.chart) + "; its charts are " +
                               chart_list());
  }
}

// Every input port's one writer: a connection or a source.
void check_writers(const Model& model) {
  std::map<std::string, std::string> writer;  // "block.port" -> the entry that writes it
  auto claim = [&](const std::string& entry, const PortRef& to) {
    // emplace leaves an existing entry alone, so on a clash the map still holds the first writer.
    // If connections[0] and connections[2] both feed "decoder.frameIn", the refusal is raised for
    // connections[2] and names connections[0].
    auto [it, fresh] = writer.emplace(to.text(), entry);
    if (!fresh) refuse(model, entry, "input port '" + to.text() + "' already has a writer, " + it->second);
  };
  for (size_t i = 0; i < model.connections.size(); ++i) {
    const Connection& c = model.connections[i];
    std::string entry = indexed("connections", i);
    const PortInfo& from = port_of(model, entry, c.from, true);
    const PortInfo& to = port_of(model, entry, c.to, false);
    // Both type and width must match exactly; nothing is converted or padded between blocks.
    if (from.type != to.type || from.width != to.width)
      refuse(model, entry, "'" + c.from.text() + "' gives " + shape(from) + " but '" + c.to.text() + "' takes " +
                               shape(to));
    claim(entry, c.to);
  }
  for (size_t i = 0; i < model.sources.size(); ++i) {
    std::string entry = indexed("sources", i);
    if (model.sources[i].to.empty()) refuse(model, entry, "a source needs the ports it feeds ('to')");
    for (const PortRef& to : model.sources[i].to) {
      port_of(model, entry, to, false);
      claim(entry, to);
    }
  }
  // Ports the running program writes claim their place like the others, so a port cannot be both
  // in 'inputs' and connected or fed by a source.
  for (size_t i = 0; i < model.inputs.size(); ++i) {
    port_of(model, indexed("inputs", i), model.inputs[i], false);
    claim(indexed("inputs", i), model.inputs[i]);
  }
  // Runs after all claims are in, since an input counts as unfed only once connections, sources
  // and 'inputs' have been gone through.
  for (size_t i = 0; i < model.blocks.size(); ++i) {
    const ModelBlock& b = model.blocks[i];
    const ChartInfo* chart = find_chart(b.machine, b.chart);
    // An unknown chart has no port list, so it is given an empty one here and its block passes
    // without any input being checked.
    for (const PortInfo& p : chart ? chart->inputs : std::vector<PortInfo>{}) {
      if (!writer.count(b.name + "." + p.name))
        refuse(model, indexed("blocks", i) + " ('" + b.name + "')",
               "input port '" + p.name + "' is neither connected nor fed by a source, nor one of the model's 'inputs'");
    }
  }
}

// Sinks claim nothing: an output port may go to several sinks and connections at once.
void check_sinks(const Model& model) {
  for (size_t i = 0; i < model.sinks.size(); ++i) {
    std::string entry = indexed("sinks", i);
    if (model.sinks[i].from.empty()) refuse(model, entry, "a sink needs the ports it takes ('from')");
    for (const PortRef& from : model.sinks[i].from) port_of(model, entry, from, true);
  }
}

// One standard input and one standard output at most, and an end.
void check_streams_and_end(const Model& model) {
  int readers = 0, writers = 0;
  // A run ends by a step count or by a source that runs out. Sources that give zeros or hold their
  // last record go on for ever, so they do not count as an end.
  bool ends = model.steps.has_value();
  for (const Source& s : model.sources) {
    readers += s.file == "-";
    ends = ends || s.at_end == SourceEnd::stop || s.at_end == SourceEnd::pad;
  }
  for (const Sink& s : model.sinks) writers += s.file == "-";
  if (readers > 1) refuse(model, "sources", "only one source can read standard input");
  if (writers > 1) refuse(model, "sinks", "only one sink can write standard output");
  if (!ends) refuse(model, "steps", "the run has no end: give 'steps', or a source whose 'at_end' is \"stop\" or \"pad\"");
  // Written as a negated comparison so that NaN is refused too; the upper limit keeps out
  // infinity.
  if (!(model.sample_time > 0) || model.sample_time > 1e300)
    refuse(model, "sample_time", "the time between steps must be a positive number");
}

}  // namespace

// Places one block at a time, each time the first in the model's order whose feeders are all
// placed. With blocks A, B, C and a connection from C to A, A must wait, so B goes first, then C,
// then A: the result is 1, 2, 0. Block names must be unique, as the index keeps one position per
// name.
std::vector<size_t> step_order(const Model& model) {
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < model.blocks.size(); ++i) index[model.blocks[i].name] = i;
  std::vector<std::set<size_t>> feeders(model.blocks.size());
  for (const Connection& c : model.connections) {
    auto from = index.find(c.from.block), to = index.find(c.to.block);
    // A set, so several connections between the same two blocks count once. A block connected to
    // itself becomes its own feeder, is never ready, and is refused as a loop.
    if (from != index.end() && to != index.end()) feeders[to->second].insert(from->second);
  }
  std::vector<size_t> order;
  std::vector<bool> placed(model.blocks.size(), false);
  while (order.size() < model.blocks.size()) {
    size_t before = order.size();
    for (size_t i = 0; i < model.blocks.size(); ++i) {
      if (placed[i]) continue;
      bool ready = true;
      for (size_t f : feeders[i]) ready = ready && placed[f];
      if (!ready) continue;
      placed[i] = true;
      order.push_back(i);
      break;  // the first ready block in the model's order, then look again from the start
    }
    // A whole pass that places nothing means every block left waits for another unplaced one. This
    // also guarantees that the outer loop ends.
    if (order.size() == before) {
      std::string loop;
      for (size_t i = 0; i < model.blocks.size(); ++i)
        if (!placed[i]) loop += (loop.empty() ? "" : ", ") + model.blocks[i].name;
      refuse(model, "connections", "a loop of direct-feedthrough blocks (" + loop +
                                       "): each needs the others' outputs of the same step");
    }
  }
  return order;
}

void check_model(const Model& model, bool unknown_charts_allowed) {
  check_blocks(model, unknown_charts_allowed);
  check_writers(model);
  check_sinks(model);
  check_streams_and_end(model);
  // The order itself is dropped; the call is made for its refusal of loops.
  step_order(model);
}

}  // namespace sim
