/*
 * Gives each test an engine over one module that stays loaded for the process. The runtime's
 * switches are global, so they are set to the same values before and after each test.
 */
#include "tests/support/module_fixture.h"

#include <stdexcept>

namespace testing_support {

namespace {
struct HostFault : std::logic_error {
  using std::logic_error::logic_error;
};
[[noreturn]] void throw_fault(const char* text) { throw HostFault(text); }
}  // namespace

void install_throwing_fault_handler() { host_set_fault_handler(throw_fault); }

std::string simulation_error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const sim::SimulationError& e) {
    return e.what();
  }
  return "";
}

sim::Module& shared_module() {
  // Loaded at the first call, then reused.
  static sim::Module module(BRIMLOW_MODULE);
  return module;
}

sim::BlockDesc chart_block(const std::string& machine, int chart, const std::string& path,
                           host::BlockSettings settings) {
  return sim::block_of(machine, chart, path, std::move(settings));
}

void ModuleTest::SetUp() {
  install_throwing_fault_handler();
  host::runtime().checks_on = true;
  host::runtime().coverage_on = false;
  host::runtime().listener = nullptr;
  engine_ = std::make_unique<sim::Engine>(shared_module());
}

void ModuleTest::TearDown() {
  // The engine goes first, so coverage recorded while it shuts down is cleared below as well.
  engine_.reset();
  host::runtime().checks_on = true;
  host::runtime().coverage_on = false;
  host::runtime().listener = nullptr;
  host::runtime().coverage.clear();
}

void ModuleTest::reset_engine() {
  // Without this the new engine would be built while the old one still lived.
  engine_.reset();
  engine_ = std::make_unique<sim::Engine>(shared_module());
}

}  // namespace testing_support
