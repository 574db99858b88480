// What a co-simulation unit of a model is: the model's blocks and
// connections run as one, its inputs the block input ports that no
// connection feeds, its outputs the ports its sinks take. The exporter
// describes a unit from this, and the unit's binary runs the same unit from
// the model file it carries, so the two always agree.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/chart_catalog.h"
#include "sim/model.h"
#include "sim/run.h"

namespace fmu {

enum class Causality { input, output };

// Value reference 0 is the unit's time; the ports' variables follow from 1.
constexpr uint32_t kTimeReference = 0;

struct Variable {
  std::string name;  // the port's name for a unit of one block, "block.port" otherwise
  uint32_t value_reference;
  Causality causality;
  sim::PortRef port;
  sim::PortInfo info;
  // UInt8 variables carry byte ports; every other port is Float64.
  bool is_bytes() const { return info.type == SS_UINT8; }
  size_t elements() const { return static_cast<size_t>(info.width); }
};

struct Unit {
  sim::Model model;                 // the blocks and connections, without sources or sinks
  std::vector<Variable> variables;  // inputs first, then outputs, in value-reference order
  const Variable* find(uint32_t value_reference) const;
};

// The unit of a checked model. Throws sim::ModelError for a port whose
// type no variable can carry.
Unit unit_of(const sim::Model& model);

// The model file a unit carries: the model's blocks, connections and sinks,
// its time between steps and its checks; `states` maps a block's name to the
// snapshot file, relative to the model file, that it loads after
// initialisation.
std::string unit_model_text(const sim::Model& model, const std::vector<std::pair<std::string, std::string>>& states);

// The four checksum numbers of each block's chart in the model's order, as
// the started blocks give them in their snapshots.
std::vector<std::array<uint32_t, 4>> chart_checksums(sim::Run& run);

// A token that changes whenever the unit's model file or any of its charts'
// checksums changes: "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
std::string instantiation_token(const std::string& model_text, const std::vector<std::array<uint32_t, 4>>& checksums);

// A number as the shortest text that reads back as the same double.
std::string exact_number(double v);

}  // namespace fmu
