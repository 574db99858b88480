// A chart binds its block's work vectors each step and checks each one's
// registered type and width against its own list. Under code generation
// the host registers them from the "dworkInfo" answer, so a wrong answer
// gives a block whose work vectors are not the chart's: the step stops with
// a text that names the block, the chart and the work vector, and no byte
// outside a work vector is read or written (the sanitizer build checks).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/functions/optim_info.h"
#include "tests/support/module_fixture.h"

using testing_support::chart_block;
using testing_support::ModuleTest;
using testing_support::simulation_error_of;

namespace {

// Element type and width of each work vector, as the chart registers them
// in plain simulation.
using WorkVectorList = std::vector<std::pair<DTypeId, int>>;

const WorkVectorList kCommon = {{SS_INT32, 1}, {SS_BOOLEAN, 1}, {SS_BOOLEAN, 1}, {SS_UINT8, 1}};

WorkVectorList with_pairs(std::vector<std::pair<DTypeId, int>> values) {
  WorkVectorList list = kCommon;
  for (auto v : values) {
    list.push_back(v);
    list.push_back({SS_BOOLEAN, 1});
  }
  return list;
}

const WorkVectorList kChart6 = with_pairs({{SS_UINT8, 80}, {SS_UINT8, 80}, {SS_DOUBLE, 1}, {SS_DOUBLE, 1},
                                           {SS_DOUBLE, 1}, {SS_UINT8, 200}});
const WorkVectorList kChart2 = with_pairs({{SS_UINT32, 1}, {SS_UINT32, 1}, {SS_UINT32, 2}, {SS_UINT32, 625},
                                           {SS_UINT32, 1}, {SS_UINT32, 2}});

struct Case {
  const char* name;
  const char* machine;
  int chart;
  WorkVectorList registered;
  const char* error;
};

WorkVectorList changed(WorkVectorList list, size_t index, DTypeId type, int width) {
  list[index] = {type, width};
  return list;
}

WorkVectorList first(const WorkVectorList& list, size_t count) { return {list.begin(), list.begin() + count}; }

// Under code generation the host registers the block's work vectors from this answer.
void answer_dwork_info(const WorkVectorList& list) {
  std::vector<double>& answer = host::optim_info().answers["dworkInfo"];
  answer.clear();
  for (auto [type, width] : list) {
    answer.push_back(type);
    answer.push_back(width);
  }
}

host::BlockSettings external_mode() {
  host::BlockSettings settings;
  settings.external_mode = true;
  return settings;
}

const Case kCases[] = {
    {"BufferTooShort", "Brimlow", 6, changed(kChart6, 14, SS_UINT8, 100),
     "Stateflow Internal Error: \nWork vector 14 of block 'M/S/C' (chart 6 of Brimlow) is uint8 of width 100; "
     "the chart expects uint8 of width 200.\nRegister the work vectors that the chart declares.\n"},
    {"CountOfAnotherType", "Brimlow", 6, changed(kChart6, 8, SS_UINT8, 1),
     "Stateflow Internal Error: \nWork vector 8 of block 'M/S/C' (chart 6 of Brimlow) is uint8 of width 1; "
     "the chart expects double of width 1.\nRegister the work vectors that the chart declares.\n"},
    {"FlagWiderThanOne", "Brimlow", 6, changed(kChart6, 15, SS_BOOLEAN, 2),
     "Stateflow Internal Error: \nWork vector 15 of block 'M/S/C' (chart 6 of Brimlow) is boolean of width 2; "
     "the chart expects boolean of width 1.\nRegister the work vectors that the chart declares.\n"},
    {"TwisterOneWordShort", "Marrowfield", 2, changed(kChart2, 10, SS_UINT32, 624),
     "Stateflow Internal Error: \nWork vector 10 of block 'M/S/C' (chart 2 of Marrowfield) is uint32 of width 624; "
     "the chart expects uint32 of width 625.\nRegister the work vectors that the chart declares.\n"},
    {"EventOfAnotherType", "Brimlow", 7, changed(kCommon, 0, SS_DOUBLE, 1),
     "Stateflow Internal Error: \nWork vector 0 of block 'M/S/C' (chart 7 of Brimlow) is double of width 1; "
     "the chart expects int32 of width 1.\nRegister the work vectors that the chart declares.\n"},
    {"ActivityMissing", "Brimlow", 5, first(kCommon, 3),
     "Stateflow Internal Error: \nThe block has 3 work vectors; work vector 3 was asked for.\n"},
    {"LastPairMissing", "Marrowfield", 2, first(kChart2, 14),
     "Stateflow Internal Error: \nThe block has 14 work vectors; work vector 14 was asked for.\n"},
};

class WorkVectorBinding : public ModuleTest, public ::testing::WithParamInterface<Case> {
 protected:
  void TearDown() override {
    host::optim_info().answers.erase("dworkInfo");
    ModuleTest::TearDown();
  }

  // A started block whose work vectors the host registered from the case's list.
  sim::Block& block_with(const Case& c) {
    answer_dwork_info(c.registered);
    sim::Block& b = engine().add_block(chart_block(c.machine, c.chart, "M/S/C", external_mode()));
    engine().call(b, SS_METHOD_SET_WORK_WIDTHS);
    engine().call(b, SS_METHOD_START);
    return b;
  }

  static std::vector<unsigned char> outputs_of(sim::Block& b) {
    std::vector<unsigned char> bytes;
    for (int port = 1; port < b.outputs(); ++port) {
      auto* p = static_cast<const unsigned char*>(b.output(port));
      bytes.insert(bytes.end(), p, p + b.output_bytes(port));
    }
    return bytes;
  }
};

TEST_P(WorkVectorBinding, InitialiseStops) {
  sim::Block& b = block_with(GetParam());
  EXPECT_EQ(simulation_error_of([&] { engine().call(b, SS_METHOD_INITIALIZE_CONDITIONS); }), GetParam().error);
  engine().call(b, SS_METHOD_TERMINATE);
}

TEST_P(WorkVectorBinding, AnOutputStepStopsBeforeItWritesAnything) {
  sim::Block& b = block_with(GetParam());
  std::vector<unsigned char> before = outputs_of(b);
  for (int port = 0; port < b.inputs(); ++port) std::memset(b.input(port), 0xAB, b.input_bytes(port));
  EXPECT_EQ(simulation_error_of([&] { engine().call(b, SS_METHOD_OUTPUTS); }), GetParam().error);
  EXPECT_EQ(outputs_of(b), before);
  engine().call(b, SS_METHOD_TERMINATE);
}

TEST_P(WorkVectorBinding, TheSnapshotStopsAndLeavesNothingBehind) {
  sim::Block& b = block_with(GetParam());
  size_t before = stray_arrays();
  EXPECT_EQ(simulation_error_of([&] { mxDestroyArray(engine().get_sim_state(b)); }), GetParam().error);
  EXPECT_EQ(stray_arrays(), before);
  engine().call(b, SS_METHOD_TERMINATE);
}

INSTANTIATE_TEST_SUITE_P(WrongWorkVectors, WorkVectorBinding, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class GeneratedWorkVectors : public ModuleTest {};

// The same lists registered right pass: the check refuses only a difference.
TEST_F(GeneratedWorkVectors, OfTheChartsOwnListRun) {
  for (const auto& [machine, chart, list] : {std::tuple{"Brimlow", 6, kChart6}, std::tuple{"Marrowfield", 2, kChart2},
                                            std::tuple{"Brimlow", 5, kCommon}}) {
    SCOPED_TRACE(chart);
    answer_dwork_info(list);
    sim::Block& b = engine().add_block(chart_block(machine, chart, "M/S/C", external_mode()));
    for (int flag : {SS_METHOD_SET_WORK_WIDTHS, SS_METHOD_START, SS_METHOD_INITIALIZE_CONDITIONS, SS_METHOD_OUTPUTS})
      EXPECT_NO_THROW(engine().call(b, flag)) << flag;
    mxDestroyArray(engine().get_sim_state(b));
    engine().call(b, SS_METHOD_TERMINATE);
  }
  host::optim_info().answers.erase("dworkInfo");
}

}  // namespace
