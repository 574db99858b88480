/*
 * Runs one module command on plain values by converting the arguments to arrays and the answer
 * back.
 */
#include "sim/command_values.h"

#include "owned_array.h"
#include "sim/engine.h"

namespace sim {

std::optional<ArrayValue> ask_module(Module& module, const std::vector<ArrayValue>& args) {
  // values owns the arrays; prhs only borrows them for the call.
  std::vector<host::OwnedArray> values;
  std::vector<const mxArray*> prhs;
  for (const ArrayValue& a : args) {
    values.emplace_back(make_array(a));
    prhs.push_back(values.back().get());
  }
  host::OwnedArray answer(command(module, prhs));
  if (!answer.get()) return std::nullopt;
  return array_value(answer.get());
}

}  // namespace sim
