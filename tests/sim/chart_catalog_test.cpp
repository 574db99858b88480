// What the product believes of each chart (its ports, snapshot layout and
// checksum) against what the module itself answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/runtime/runtime_state.h"
#include "sim/chart_catalog.h"
#include "tests/support/command_call.h"
#include "tests/support/module_fixture.h"

using testing_support::Arg;
using testing_support::ask;
using testing_support::ModuleTest;

namespace {

using ChartCatalog = ModuleTest;

std::vector<Arg> checksum_query(const sim::ChartInfo& c) {
  if (c.machine == "Brimlow") return {"sf_get_check_sum", "chart", c.chart};
  return {"sf_get_check_sum", "library", c.machine, c.chart};
}

// The chart's data as its registration with the debugger declared it:
// inputs first in data-number order, then outputs.
void expect_ports_as_registered(const sim::ChartInfo& c) {
  const host::ChartRegistration* reg = nullptr;
  for (const host::ChartRegistration& r : host::runtime().charts)
    if (r.chart_file_number == c.chart && !r.instances.empty() && r.instances[0].path == "Catalog/" + c.name()) reg = &r;
  ASSERT_NE(reg, nullptr) << c.name();
  std::vector<sim::PortInfo> inputs, outputs;
  for (const auto& [number, data] : reg->data) {
    const host::DataDeclaration& type = reg->instances[0].data_types.at(number);
    sim::PortInfo p{data.name, static_cast<DTypeId>(type.type_code), type.rows * type.cols};
    (data.is_input ? inputs : outputs).push_back(p);
  }
  auto same = [&](const std::vector<sim::PortInfo>& got, const std::vector<sim::PortInfo>& want, const char* kind) {
    ASSERT_EQ(got.size(), want.size()) << c.name() << " " << kind;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, want[i].name) << c.name() << " " << kind << " " << i;
      EXPECT_EQ(got[i].type, want[i].type) << c.name() << " " << want[i].name;
      EXPECT_EQ(got[i].width, want[i].width) << c.name() << " " << want[i].name;
    }
  };
  same(inputs, c.inputs, "inputs");
  same(outputs, c.outputs, "outputs");
}

// The block's snapshot items after a step: their names, and for each value
// that is not empty its class and size.
void expect_snapshot_layout(sim::Engine& engine, sim::Block& block, const sim::ChartInfo& c) {
  testing_support::Owned state(engine.get_sim_state(block));
  const mxArray* items = mxGetField_700(state.get(), 0, "items");
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(mxGetNumberOfElements(items), c.snapshot.size()) << c.name();
  for (size_t i = 0; i < c.snapshot.size(); ++i) {
    const sim::SnapshotElement& e = c.snapshot[i];
    EXPECT_EQ(testing_support::text_of(mxGetField_700(items, i, "name")), e.name) << c.name() << " item " << i;
    const mxArray* value = mxGetField_700(items, i, "value");
    if (mxIsEmpty(value)) {
      EXPECT_TRUE(e.may_be_empty) << c.name() << " " << e.name << " is empty";
      continue;
    }
    EXPECT_EQ(mxGetClassID(value), e.cls) << c.name() << " " << e.name;
    EXPECT_EQ(mxGetM(value), e.rows) << c.name() << " " << e.name;
    EXPECT_EQ(mxGetN(value), e.cols) << c.name() << " " << e.name;
  }
}

TEST_F(ChartCatalog, AgreesWithTheModulesOwnAnswers) {
  for (const sim::ChartInfo& c : sim::known_charts()) {
    testing_support::Reply r = ask(checksum_query(c));
    ASSERT_EQ(r.error, "") << c.name();
    ASSERT_EQ(mxGetNumberOfElements(r.value.get()), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mxGetPr(r.value.get())[i], c.checksum[i]) << c.name() << " word " << i;

    sim::Block& block = engine().add_block(testing_support::chart_block(c.machine, c.chart, "Catalog/" + c.name()));
    engine().start();
    expect_ports_as_registered(c);
    engine().step();
    expect_snapshot_layout(engine(), block, c);
    reset_engine();
  }
}

TEST(ChartList, NamesEveryChartOnce) {
  EXPECT_EQ(sim::chart_list(), "Brimlow 5, 6, 7 and Marrowfield 2");
  EXPECT_EQ(sim::find_chart("Brimlow", 5.9), nullptr) << "a chart number that is not whole names no chart";
  EXPECT_EQ(sim::find_chart("brimlow", 5), nullptr);
}

}  // namespace
