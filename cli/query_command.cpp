#include "cli/query_command.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cli/json_value.h"
#include "sim/engine.h"

namespace cli {

namespace {

bool parse_number(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size();
}

struct Arguments {
  std::vector<mxArray*> values;
  ~Arguments() {
    for (mxArray* v : values) mxDestroyArray(v);
  }
};

}  // namespace

int run_query(const std::vector<std::string>& words) {
  Arguments args;
  for (size_t i = 0; i < words.size(); ++i) {
    double number;
    if (words[i] == "-s") {
      if (i + 1 == words.size()) {
        std::fprintf(stderr, "brimlow query: -s needs a text after it\n");
        return 2;
      }
      args.values.push_back(mxCreateString(words[++i].c_str()));
    } else if (parse_number(words[i], number)) {
      args.values.push_back(mxCreateDoubleScalar(number));
    } else {
      args.values.push_back(mxCreateString(words[i].c_str()));
    }
  }
  sim::Module module;
  std::vector<const mxArray*> prhs(args.values.begin(), args.values.end());
  try {
    mxArray* answer = sim::command(module, prhs);
    std::cout << to_json(answer).dump(2) << "\n";
    mxDestroyArray(answer);
  } catch (const sim::SimulationError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace cli
