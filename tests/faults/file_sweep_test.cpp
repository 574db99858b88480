// The host's failures and the product's own file writes swept over the
// roads that write files: a snapshot file saved and loaded for each chart,
// and a model run with its outputs, saved states and coverage in files.
// Each failure ends the road with a clear error, leaves nothing in the
// host, leaves every file whole (its old content or its complete new one,
// no scrap beside it) and the module running clean.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/faults/fault_sweep.h"
#include "tests/faults/roads.h"
#include "tests/support/module_fixture.h"

using testing_support::ChartCase;
using testing_support::FailKind;
using testing_support::fail_kinds_with_file_writes;
using testing_support::mode_name;
using testing_support::test_name;

namespace {

class FileSweep : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::install_throwing_fault_handler(); }
  void TearDown() override { host_fail_disarm(); }

  // Sweeps the road; the module must then run a fresh block of the chart clean.
  void sweep(const testing_support::Road& road, int chart, const FailKind& kind, host_fail_mode mode,
             const testing_support::FileCheck& whole = nullptr, int stride = 1) {
    const char* machine = chart == 2 ? "Marrowfield" : "Brimlow";
    auto clean = [&](const testing_support::Arm& arm) { return testing_support::clean_steps(machine, chart, arm); };
    int failures = 0;
    for (const std::string& f : testing_support::sweep(road, clean, kind, mode, &failures, whole, stride)) ADD_FAILURE() << f;
    EXPECT_GT(failures, 0) << "no call of the kind was made, so nothing was tried";
  }
};

using SnapshotCase = std::tuple<ChartCase, FailKind, host_fail_mode>;

std::string snapshot_case_name(const ::testing::TestParamInfo<SnapshotCase>& info) {
  const auto& [chart, kind, mode] = info.param;
  return test_name(std::string(chart.machine) + std::to_string(chart.chart) + "_" + kind.name + "_" + mode_name(mode));
}

class SnapshotFileSweep : public FileSweep, public ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(SnapshotFileSweep, EveryFailingCallOfSaveAndLoadEndsCleanly) {
  const auto& [chart, kind, mode] = GetParam();
  // A save and load makes up to 1300 array values (chart 2): past the first 100, every 3rd fails.
  sweep([&](const testing_support::Arm& arm) { return testing_support::snapshot_file_road(chart.machine, chart.chart, arm); },
        chart.chart, kind, mode, nullptr, 3);
}

INSTANTIATE_TEST_SUITE_P(EveryChartKindAndMode, SnapshotFileSweep,
                         ::testing::Combine(::testing::ValuesIn(testing_support::every_chart()),
                                            ::testing::ValuesIn(fail_kinds_with_file_writes()),
                                            ::testing::Values(HOST_FAIL_TRANSIENT, HOST_FAIL_PERSISTENT)),
                         snapshot_case_name);

class ModelRunSweep : public FileSweep, public ::testing::WithParamInterface<std::tuple<FailKind, host_fail_mode>> {};

TEST_P(ModelRunSweep, EveryFailingCallOfARunEndsCleanly) {
  const auto& [kind, mode] = GetParam();
  // A run makes about 1900 array values and 600 coverage calls: past the first 100, every 7th fails.
  sweep(testing_support::model_run_road, 6, kind, mode, testing_support::whole_model_output, 7);
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndMode, ModelRunSweep,
                         ::testing::Combine(::testing::ValuesIn(fail_kinds_with_file_writes()),
                                            ::testing::Values(HOST_FAIL_TRANSIENT, HOST_FAIL_PERSISTENT)),
                         [](const auto& info) {
                           return test_name(std::string(std::get<0>(info.param).name) + "_" +
                                            mode_name(std::get<1>(info.param)));
                         });

}  // namespace
