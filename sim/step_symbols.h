// A chart's data as the debugger sees it during a step: the values of named
// symbols of the chart's symbol scope, read through their converters at
// every line the chart reports, the last reading kept.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sim/array_value.h"
#include "sim/block_session.h"

namespace sim {

// Steps the block once with a debugger attached (the one attached before
// comes back after); the symbols the step never showed are missing.
std::map<std::string, ArrayValue> symbols_of_step(BlockSession& session, const std::vector<std::string>& names);

}  // namespace sim
