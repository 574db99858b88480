// `brimlow query ARG...`: one call of the module's command road.
#pragma once

#include <string>
#include <vector>

namespace cli {

// Each argument that parses whole as a number goes as a double, the one
// after "-s" as text as it stands, any other as text. Prints the answer as
// JSON; returns the exit status.
int run_query(const std::vector<std::string>& words);

}  // namespace cli
