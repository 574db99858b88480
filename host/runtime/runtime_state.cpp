#include "host/runtime/runtime_state.h"

sf_runtime_switches sf_switches = {nullptr, false, true};

#include <csignal>

namespace host {

namespace {
volatile std::sig_atomic_t interrupt_pending = 0;
constexpr size_t kMaxReports = 1000;
}  // namespace

RuntimeState runtime_state;

void add_report(const std::string& kind, const std::string& text) {
  auto& reports = runtime().reports;
  if (reports.size() >= kMaxReports) reports.erase(reports.begin());
  reports.push_back({kind, text});
}

void request_user_interrupt() { interrupt_pending = 1; }
bool user_interrupt_pending() { return interrupt_pending != 0; }
void clear_user_interrupt() { interrupt_pending = 0; }

}  // namespace host

