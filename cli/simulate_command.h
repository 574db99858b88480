// `brimlow simulate`: the built-in default model, with a short summary.
#pragma once

namespace cli {

int run_simulate(int steps);

}  // namespace cli
