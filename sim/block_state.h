// A block's simulation state as named plain values, for front ends that
// show it, change it or move it: each element of the chart's snapshot under
// its name, in layout order. A persistent variable of a library script is
// named SCRIPT/NAME ("eml_rand_mt19937ar_stateful/state"), since several
// scripts name theirs alike.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/array_value.h"
#include "sim/chart_catalog.h"
#include "sim/engine.h"

namespace sim {

struct StateElement {
  std::string key;
  std::optional<ArrayValue> value;  // none: a persistent variable not yet given a value
};

// A state that does not fit the block: the message names the element.
struct StateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The element names of the block's snapshot, in layout order.
std::vector<std::string> state_keys(Engine& engine, Block& block);

std::vector<StateElement> block_state(Engine& engine, Block& block);

// Checks every element (each name once, each of its layout's class and
// element count, a vector in either orientation) before the block sees any.
void set_block_state(Engine& engine, Block& block, const std::vector<StateElement>& state);

}  // namespace sim
