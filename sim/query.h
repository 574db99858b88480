// The module's command road from words, as a person types them: a word
// that parses whole as a number is passed as a double, "-s TEXT" passes
// TEXT as text, anything else is text. The answer comes back as JSON that
// keeps class, size and every value.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/module.h"

namespace sim {

// Words that do not make an argument list ("-s" with nothing after it).
struct QueryUsageError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The answer (null when the command answers nothing); a MATLAB error
// becomes a SimulationError with its text.
nlohmann::ordered_json query(Module& module, const std::vector<std::string>& words);

}  // namespace sim
