// Drives the real module through its block road, as the engine does: the
// module is loaded once per test process, and each test gets a fresh engine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/arrays/host_inspect.h"
#include "host/runtime/runtime_state.h"
#include "sim/chart_catalog.h"
#include "sim/engine.h"

namespace testing_support {

sim::Module& shared_module();

// A block of a known chart, with the ports its model gives it.
sim::BlockDesc chart_block(const std::string& machine, int chart, const std::string& path = "Model/Subsystem/Chart",
                           host::BlockSettings settings = {});

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  sim::Engine& engine() { return *engine_; }
  // A new engine (the previous one terminated and destroyed).
  void reset_engine();
  // Live array values that neither persistence nor the caller accounts for.
  static size_t stray_arrays() { return host_live_arrays() - host_persistent_arrays(); }

 private:
  std::unique_ptr<sim::Engine> engine_;
};

// The text of the simulation error that `f` ends with, or "" when it ends without one.
std::string simulation_error_of(const std::function<void()>& f);

// Throws host faults as exceptions while a test runs, so a fault fails the test.
void install_throwing_fault_handler();

}  // namespace testing_support
