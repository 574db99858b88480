/*
 * Runs one module command given as words. arguments() turns each word into a MATLAB array, query()
 * passes pointers to them to command(), and the answer is converted to JSON.
 */
#include "sim/query.h"

#include <cstdlib>

#include "owned_array.h"
#include "sim/engine.h"
#include "sim/json_value.h"

namespace sim {

namespace {

// strtod must consume the whole word: "1e3" and "inf" are numbers, "12abc" is text.
bool parse_number(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size();
}

std::vector<host::OwnedArray> arguments(const std::vector<std::string>& words) {
  std::vector<host::OwnedArray> args;
  for (size_t i = 0; i < words.size(); ++i) {
    double number;
    // Tested before the number case and consumes the next word, so "-s 5" passes the text "5".
    if (words[i] == "-s") {
      if (i + 1 == words.size()) throw QueryUsageError("-s needs a text after it");
      args.emplace_back(mxCreateString(words[++i].c_str()));
    } else if (parse_number(words[i], number)) {
      args.emplace_back(mxCreateDoubleScalar(number));
    } else {
      args.emplace_back(mxCreateString(words[i].c_str()));
    }
  }
  return args;
}

}  // namespace

nlohmann::ordered_json query(Module& module, const std::vector<std::string>& words) {
  std::vector<host::OwnedArray> args = arguments(words);
  // These pointers are borrowed from args, which must live until the command returns.
  std::vector<const mxArray*> prhs;
  for (const host::OwnedArray& a : args) prhs.push_back(a.get());
  host::OwnedArray answer(command(module, prhs));
  return to_json(answer.get());
}

}  // namespace sim
