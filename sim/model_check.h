// The checks a model passes before anything of it runs, and the order in
// which its blocks step.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "sim/model.h"

namespace sim {

// A model that cannot run: the message names the model file, the entry
// and what is wrong.
struct ModelError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every block's chart is known (unless `unknown_charts_allowed`, for a
// block whose start is to show the module's own answer), every port named
// exists, connections join ports of one type and width, every input port
// has exactly one writer, no loop of direct-feedthrough blocks, and the run
// has an end. Throws ModelError.
void check_model(const Model& model, bool unknown_charts_allowed = false);

// The blocks' indices in the order they step: every block after the blocks
// that feed it, otherwise in the model's order.
std::vector<size_t> step_order(const Model& model);

// The model's entry names for messages: "models/x.json: connections[2]".
std::string entry_name(const Model& model, const std::string& entry);

}  // namespace sim
