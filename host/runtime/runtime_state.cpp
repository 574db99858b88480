/*
 * Defines the run-time's one state object and the switches it refers to, keeps the report list
 * bounded, and carries a user interrupt as a flag.
 */
#include "host/runtime/runtime_state.h"

sf_runtime_switches sf_switches = {nullptr, false, true, {{0, 1}}, 0};  // the first poll makes the drawnow timer

#include <csignal>

namespace host {

namespace {
constexpr size_t kMaxReports = 1000;
}  // namespace

RuntimeState runtime_state;

void add_report(const std::string& kind, const std::string& text) {
  auto& reports = runtime().reports;
  // At 1000 reports the oldest goes before the new one is added.
  if (reports.size() >= kMaxReports) reports.erase(reports.begin());
  reports.push_back({kind, text});
}

void request_user_interrupt() { sf_switches.interrupt_requested = 1; }
bool user_interrupt_pending() { return sf_switches.interrupt_requested != 0; }
void clear_user_interrupt() { sf_switches.interrupt_requested = 0; }

}  // namespace host

