// The optimisation info that the host hands out under code generation and
// external mode: one answer per property, the same for every chart, which
// tests and the engine may change.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace host {

struct OptimInfo {
  // Property -> numbers answered; a property without an entry answers an
  // empty array ("nothing comes back").
  std::map<std::string, std::vector<double>> answers{
      {"chart_inlinable", {1}},
      {"RTWCG", {1}},
      {"gatewayCannotBeInlinedMultipleTimes", {0}},
      {"expressionable_inputs", {}},
      {"reusable_outputs", {}},
      {"requiredStackSize", {0}},
  };
  long preload_requests = 0;  // how often "preload_infomatman_for_rtw_optimization_info" ran
  bool fail_preload = false;  // the preload request raises an error
};

OptimInfo& optim_info();

}  // namespace host
