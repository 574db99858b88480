// What every chart tells the debugger and coverage recorder when it starts.
#include <gtest/gtest.h>

#include <string>

#include "charts/common/chart_instance.h"
#include "tests/support/module_fixture.h"

using testing_support::chart_block;
using testing_support::ModuleTest;

namespace {

class Registration : public ModuleTest {
 protected:
  // The first match, or null when no such chart is registered. The pointer leads into the
  // runtime's own container, so fetch it after the engine has started and do not keep it across a
  // reset.
  static const host::ChartRegistration* chart_with_file_number(int number) {
    for (const auto& c : host::runtime().charts) {
      if (c.chart_file_number == number) return &c;
    }
    return nullptr;
  }
};

TEST_F(Registration, ASecondBlockIsAFurtherInstanceOfAKnownChart) {
  engine().add_block(chart_block("Brimlow", 6, "M/A/Assembler"));
  engine().add_block(chart_block("Brimlow", 6, "M/B/Assembler"));
  engine().start();
  const host::ChartRegistration* c = chart_with_file_number(6);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->data_count, 2);
  // One chart registration serves both blocks; what differs between them is in the instances
  // checked further down.
  EXPECT_EQ(c->values, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(c->settings, (std::vector<int>{0, 0, 2, 0, 0}));
  EXPECT_EQ(c->declaration, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
  ASSERT_EQ(c->data.size(), 2u);
  EXPECT_EQ(c->data.at(0).name, "dataIn");
  EXPECT_EQ(c->data.at(0).scope, 1);
  EXPECT_EQ(c->data.at(1).name, "frameOut");
  EXPECT_EQ(c->data.at(1).scope, 2);
  ASSERT_EQ(c->instances.size(), 2u);
  EXPECT_NE(c->instances[0].number, c->instances[1].number);
  for (const auto& i : c->instances) {
    EXPECT_EQ(i.script, (std::vector<int>{0, 13, 1, 8, 8}));
    EXPECT_EQ(i.function, "eML_blk_kernel");
    EXPECT_EQ(i.function_span, (std::vector<int>{0, -1, 2510}));
    ASSERT_EQ(i.fors.size(), 1u);
    // The first number of an entry repeats its index in the list, as with 6 and 3 for the entries
    // picked below.
    EXPECT_EQ(i.fors[0], (std::vector<int>{0, 1163, 1183, 2268}));
    ASSERT_EQ(i.ifs.size(), 13u);
    EXPECT_EQ(i.ifs[6], (std::vector<int>{6, 1191, 1230, 1513, 2100}));
    ASSERT_EQ(i.decisions.size(), 4u);
    EXPECT_EQ(i.decisions[3], (std::vector<int>{3, 2190, 2222, 6}));
    EXPECT_EQ(i.instance_object, (std::vector<int>{0, 0, 0, 1, 0}));
    EXPECT_EQ(i.data_types.at(0).type_code, SS_UINT8);
    EXPECT_EQ(i.data_types.at(0).rows, 83);
    EXPECT_EQ(i.data_types.at(1).import_value != nullptr, true) << "outputs can be changed";
    EXPECT_EQ(i.data_types.at(0).import_value, nullptr) << "inputs are read-only";
    EXPECT_EQ(i.resets, 1) << "initialise registered in short";
  }
}

TEST_F(Registration, TheDebuggerReadsAndWritesOutputsThroughTheDeclaredFunctions) {
  sim::Block& b = engine().add_block(chart_block("Brimlow", 5));
  engine().start();
  const host::ChartRegistration* c = chart_with_file_number(5);
  ASSERT_NE(c, nullptr);
  const host::InstanceRegistration& i = c->instances.at(0);
  const host::DataDeclaration& out = i.data_types.at(1);
  // The debugger is given the address of the block's output itself, so an imported value lands
  // there with no further copying step.
  EXPECT_EQ(i.data_addresses.at(1), b.output(1));
  mxArray* value = out.export_value(i.data_addresses.at(1));
  EXPECT_EQ(mxGetM(value), 10u);
  // This changes just the exported array; the output follows when import_value writes it back. The
  // test owns the array and destroys it.
  mxGetPr(value)[3] = 2.5;
  out.import_value(i.data_addresses.at(1), value);
  EXPECT_EQ(static_cast<const double*>(b.output(1))[3], 2.5);
  mxDestroyArray(value);
  EXPECT_EQ(chart::instance_of(b.record())->chartNumber, c->number);
}

TEST_F(Registration, CodeGenerationLeavesTheNumbersZero) {
  host::BlockSettings settings;
  settings.code_generation = true;
  sim::Block& b = engine().add_block(chart_block("Marrowfield", 2, "M/S/C", settings));
  // The methods are called one by one on this block, so the instance can be examined between start
  // and terminate.
  engine().call(b, SS_METHOD_SET_WORK_WIDTHS);
  engine().call(b, SS_METHOD_START);
  chart::ChartInstance* c = chart::instance_of(b.record());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->chartNumber, 0u);
  EXPECT_EQ(c->instanceNumber, 0u);
  EXPECT_TRUE(host::runtime().charts.empty());
  engine().call(b, SS_METHOD_TERMINATE);
}

// The chart file number, the counts 1 and 1, the data count and five zeros.
TEST_F(Registration, TheRegistrationCallCarriesEveryCount) {
  struct Case {
    const char* machine;
    // The data count covers inputs and outputs together: the 17 of Marrowfield chart 2 are its 3
    // inputs and 14 outputs.
    int chart, data_count;
  } const cases[] = {{"Brimlow", 5, 2}, {"Brimlow", 6, 2}, {"Brimlow", 7, 2}, {"Marrowfield", 2, 17}};
  // The chart number in the path gives each block a path of its own.
  for (const Case& c : cases) engine().add_block(chart_block(c.machine, c.chart, "M/" + std::to_string(c.chart) + "/C"));
  engine().start();
  for (const Case& c : cases) {
    // Looked up by file number, so the test does not depend on the order in which the charts
    // registered.
    const host::ChartRegistration* r = chart_with_file_number(c.chart);
    ASSERT_NE(r, nullptr) << c.chart;
    ASSERT_EQ(r->instances.size(), 1u) << c.chart;
    EXPECT_EQ(r->instances[0].counts, (std::vector<int>{1, 1, c.data_count, 0, 0, 0, 0, 0})) << c.chart;
    EXPECT_EQ(r->data_count, c.data_count) << c.chart;
  }
}

// The machines' global start ran while code was generated, so no machine is
// registered; a block of plain simulation started after it registers into
// nothing, and its chart runs.
TEST_F(Registration, AChartOfAnUnregisteredMachineRegistersNothingAndRuns) {
  host::BlockSettings generated;
  generated.code_generation = true;
  sim::Block& first = engine().add_block(chart_block("Brimlow", 7, "M/G/C", generated));
  sim::Block& plain = engine().add_block(chart_block("Brimlow", 5, "M/P/C"));
  // Single calls instead of the engine's start fix the order between the two blocks: call 117 must
  // reach the generating block before the plain one.
  engine().call(first, 111);
  engine().call(plain, 111);
  engine().call(first, 117);
  // Emptied here so that the single report counted below comes from the plain block's calls.
  host::runtime().reports.clear();
  engine().call(plain, 117);
  engine().call(plain, 102);
  engine().call(plain, 104);
  EXPECT_TRUE(host::runtime().charts.empty());
  chart::ChartInstance* c = chart::instance_of(plain.record());
  ASSERT_NE(c, nullptr);
  // Zero numbers again, as under code generation, although this block's own settings are those of
  // plain simulation.
  EXPECT_EQ(c->chartNumber, 0u);
  EXPECT_EQ(c->instanceNumber, 0u);
  ASSERT_EQ(host::runtime().reports.size(), 1u);
  EXPECT_EQ(host::runtime().reports[0].kind, "unregistered_machine");
  // The report names the block by its path, which tells a user which of several blocks went
  // unregistered.
  EXPECT_NE(host::runtime().reports[0].text.find("M/P/C"), std::string::npos) << host::runtime().reports[0].text;
  engine().call(plain, 107);
  engine().call(first, 107);
}

TEST_F(Registration, ACompileOnlyModelOnlyResets) {
  host::BlockSettings settings;
  settings.root_model_flags = 0x8000;
  engine().add_block(chart_block("Brimlow", 7, "M/S/C", settings));
  engine().start();
  // Null from the lookup is the expected answer: the engine went through its full start, yet no
  // chart with this file number was registered.
  EXPECT_EQ(chart_with_file_number(7), nullptr);
}

}  // namespace
