// The module's command road with plain values, for front ends that build
// their arguments from their own data: each argument becomes an array value
// for the call, and the answer comes back as a plain value.
#pragma once

#include <optional>
#include <vector>

#include "sim/array_value.h"
#include "sim/module.h"

namespace sim {

// The answer, or nothing when the command answers nothing. A MATLAB error
// becomes a SimulationError with its text; an argument that cannot be made
// an ArrayValueError.
std::optional<ArrayValue> ask_module(Module& module, const std::vector<ArrayValue>& args);

}  // namespace sim
