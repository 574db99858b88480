// What the product believes of each chart (its ports, snapshot layout and
// checksum), and what `brimlow list` and `brimlow info` print of it, against
// what the module itself answers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "host/runtime/runtime_state.h"
#include "sim/chart_catalog.h"
#include "tests/support/command_call.h"
#include "tests/support/module_fixture.h"
#include "tests/support/run_process.h"

using testing_support::Arg;
using testing_support::ask;
using testing_support::brimlow;
using testing_support::ModuleTest;
using testing_support::run_process;

namespace {

using ChartCatalog = ModuleTest;

// The query's form depends on the machine. A Brimlow chart is asked for under "chart" by its
// number alone; a chart of another machine goes under "library" with the machine's name before the
// number. So chart 2 of Marrowfield asks {"sf_get_check_sum", "library", "Marrowfield", 2}.
std::vector<Arg> checksum_query(const sim::ChartInfo& c) {
  if (c.machine == "Brimlow") return {"sf_get_check_sum", "chart", c.chart};
  return {"sf_get_check_sum", "library", c.machine, c.chart};
}

// The chart's data as its registration with the debugger declared it:
// inputs first in data-number order, then outputs.
void expect_ports_as_registered(const sim::ChartInfo& c) {
  const host::ChartRegistration* reg = nullptr;
  // The file number alone does not tell the machines' charts apart, so the first instance's path
  // must match too. The test for no instances stands before instances[0] is read.
  for (const host::ChartRegistration& r : host::runtime().charts)
    if (r.chart_file_number == c.chart && !r.instances.empty() && r.instances[0].path == "Catalog/" + c.name()) reg = &r;
  // A failed ASSERT returns from this function only: it keeps the null pointer from being used
  // below, while the caller carries on with its step and snapshot.
  ASSERT_NE(reg, nullptr) << c.name();
  std::vector<sim::PortInfo> inputs, outputs;
  // Ports are collected in the iteration order of reg->data, and the comparison below is by
  // position, so the catalogue must list its ports in that same order.
  for (const auto& [number, data] : reg->data) {
    const host::DataDeclaration& type = reg->instances[0].data_types.at(number);
    // A port's width is its element count, rows times columns: 1 by 83 gives 83. The at() above
    // throws when the instance has no type for the number, which fails the test.
    sim::PortInfo p{data.name, static_cast<DTypeId>(type.type_code), type.rows * type.cols};
    (data.is_input ? inputs : outputs).push_back(p);
  }
  auto same = [&](const std::vector<sim::PortInfo>& got, const std::vector<sim::PortInfo>& want, const char* kind) {
    // Equal sizes are required before want[i] is read. The ASSERT leaves only the lambda, so
    // outputs are compared even when the inputs differ in number.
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
  // The items and values read below are pointers into this array, so it has to stay alive until
  // the end of the function.
  testing_support::Owned state(engine.get_sim_state(block));
  const mxArray* items = mxGetField_700(state.get(), 0, "items");
  ASSERT_NE(items, nullptr);
  // The loop takes its bound from the catalogue, so the counts must agree before items are indexed
  // by it.
  ASSERT_EQ(mxGetNumberOfElements(items), c.snapshot.size()) << c.name();
  for (size_t i = 0; i < c.snapshot.size(); ++i) {
    const sim::SnapshotElement& e = c.snapshot[i];
    EXPECT_EQ(testing_support::text_of(mxGetField_700(items, i, "name")), e.name) << c.name() << " item " << i;
    const mxArray* value = mxGetField_700(items, i, "value");
    // An empty value passes only where the catalogue allows it, and its class and size are then
    // not compared. An element that may be empty but holds a value is checked in full.
    if (mxIsEmpty(value)) {
      EXPECT_TRUE(e.may_be_empty) << c.name() << " " << e.name << " is empty";
      continue;
    }
    EXPECT_EQ(mxGetClassID(value), e.cls) << c.name() << " " << e.name;
    EXPECT_EQ(mxGetM(value), e.rows) << c.name() << " " << e.name;
    EXPECT_EQ(mxGetN(value), e.cols) << c.name() << " " << e.name;
  }
}

// The check takes a ChartInfo from either source, the built-in catalogue or the parsed output of
// the info command, so both are held to the same answers.
class ChartAnswers : public ModuleTest {
 protected:
  // The chart's checksum, ports and snapshot layout against the module's answers.
  void expect_as_the_module_answers(const sim::ChartInfo& c) {
    testing_support::Reply r = ask(checksum_query(c));
    // The error is looked at before the value, since the checksum words are read through r.value
    // next.
    ASSERT_EQ(r.error, "") << c.name();
    ASSERT_EQ(mxGetNumberOfElements(r.value.get()), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mxGetPr(r.value.get())[i], c.checksum[i]) << c.name() << " word " << i;

    // The "Catalog/" path given here is what expect_ports_as_registered searches for; change one
    // and the other must follow.
    sim::Block& block = engine().add_block(testing_support::chart_block(c.machine, c.chart, "Catalog/" + c.name()));
    engine().start();
    expect_ports_as_registered(c);
    // The ports are compared before this step, but the snapshot layout is that of a block which
    // has run one.
    engine().step();
    expect_snapshot_layout(engine(), block, c);
    // Callers loop over charts, so each one's block is cleared away before the next is added. A
    // failed ASSERT in either helper above still reaches this line.
    reset_engine();
  }
};

TEST_F(ChartAnswers, TheCatalogueAgreesWithTheModulesOwnAnswers) {
  for (const sim::ChartInfo& c : sim::known_charts()) expect_as_the_module_answers(c);
}

// Only the two listed element types are known; at() throws on another, so a chart with a new port
// type needs an entry here.
sim::PortInfo port_of(const nlohmann::json& p) {
  static const std::map<std::string, DTypeId> kTypes = {{"double", SS_DOUBLE}, {"uint8", SS_UINT8}};
  return {p["name"], kTypes.at(p["type"]), p["width"]};
}

// As in port_of, a class missing from the map throws and fails the test. Snapshot elements can
// also be uint32.
mxClassID class_of(const std::string& name) {
  static const std::map<std::string, mxClassID> kClasses = {
      {"double", mxDOUBLE_CLASS}, {"uint8", mxUINT8_CLASS}, {"uint32", mxUINT32_CLASS}};
  return kClasses.at(name);
}

// What `brimlow info --json` prints of the chart, as a catalogue entry.
sim::ChartInfo printed_info(const std::string& machine, int chart) {
  auto r = run_process({brimlow(), "info", machine, std::to_string(chart), "--json"});
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. If the output
  // is not JSON, parse throws and ends the test.
  EXPECT_EQ(r.status, 0) << r.err;
  nlohmann::json j = nlohmann::json::parse(r.out);
  // The four empty members are inputs, outputs, snapshot and checksum, filled from the JSON below.
  sim::ChartInfo c{j["machine"], j["chart"], j["title"], {}, {}, {}, {}};
  for (const auto& p : j["inputs"]) c.inputs.push_back(port_of(p));
  for (const auto& p : j["outputs"]) c.outputs.push_back(port_of(p));
  for (const auto& e : j["snapshot"])
    c.snapshot.push_back({e["name"], class_of(e["class"]), e["size"][0], e["size"][1], e["may_be_empty"]});
  for (int i = 0; i < 4; ++i) c.checksum[static_cast<size_t>(i)] = j["checksum"][i];
  // The first newline must also be the last character: in "{}\n", of size 3, it is found at 2.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "JSON on one line";
  return c;
}

// The charts the module answers a checksum for, among numbers 0 to 20.
std::set<std::string> charts_with_checksums() {
  std::set<std::string> charts;
  for (const char* machine : {"Brimlow", "Marrowfield"}) {
    for (int n = 0; n <= 20; ++n) {
      // The probe needs only machine and number, which are all that the query and the name use.
      sim::ChartInfo probe{machine, n, "", {}, {}, {}, {}};
      testing_support::Reply r = ask(checksum_query(probe));
      bool some = false;
      // A number counts as a chart when at least one checksum word is not zero. A reply without a
      // value ends the loop at once, and its error is not a failure here.
      for (size_t i = 0; r.value && i < mxGetNumberOfElements(r.value.get()); ++i)
        some = some || mxGetPr(r.value.get())[i] != 0;
      if (some) charts.insert(probe.name());
    }
  }
  return charts;
}

TEST_F(ChartAnswers, BrimlowListNamesTheChartsTheModuleAnswersFor) {
  auto r = run_process({brimlow(), "list"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> listed;
  std::istringstream lines(r.out);
  // The extractions take the first two words and getline the rest of that line, so a line with
  // nothing after its number gives an empty rest and is reported, not skipped.
  for (std::string machine, number, rest; lines >> machine >> number && std::getline(lines, rest);) {
    EXPECT_FALSE(rest.empty()) << machine << " " << number << " says what it does";
    listed.insert(machine + " " + number);
  }
  // Comparing sets makes a chart missing from the list fail just as an extra one does.
  EXPECT_EQ(listed, charts_with_checksums());
}

TEST_F(ChartAnswers, WhatBrimlowInfoPrintsAgreesWithTheModulesOwnAnswers) {
  // The catalogue supplies only the machine and number to ask about; everything compared comes
  // from the printed JSON.
  for (const sim::ChartInfo& c : sim::known_charts()) expect_as_the_module_answers(printed_info(c.machine, c.chart));
}

TEST(ChartList, NamesEveryChartOnce) {
  EXPECT_EQ(sim::chart_list(), "Brimlow 5, 6, 7 and Marrowfield 2");
  // The number is looked up as given, not cut down to 5, and the next line shows that the
  // machine's name is matched with its case.
  EXPECT_EQ(sim::find_chart("Brimlow", 5.9), nullptr) << "a chart number that is not whole names no chart";
  EXPECT_EQ(sim::find_chart("brimlow", 5), nullptr);
}

}  // namespace

namespace {

// The port must hold at least the 8 bytes of a double; copying them out makes no assumption about
// the buffer's alignment.
double output_value(const sim::Block& block, int port) {
  double v;
  std::memcpy(&v, block.output(port), sizeof v);
  return v;
}

// At each tower of the printed table the sensor's nearest tower is that
// tower, at distance 0: CellID1 = its identifier * 10 + 0.1, TA1 = 0 + 0.1.
TEST_F(ChartAnswers, TheTowerTableBrimlowInfoPrintsIsTheOneTheSensorMeasures) {
  auto r = run_process({brimlow(), "info", "Marrowfield", "2", "--towers", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json towers = nlohmann::json::parse(r.out)["towers"];
  ASSERT_EQ(towers.size(), 16u);
  sim::Block& sensor = engine().add_block(testing_support::chart_block("Marrowfield", 2));
  engine().start();
  for (const auto& t : towers) {
    // The order latitude, longitude, altitude is that of the sensor's input ports 0 to 2.
    double position[3] = {t["latitude"], t["longitude"], t["altitude"]};
    for (int port = 0; port < 3; ++port) std::memcpy(sensor.input(port), &position[port], sizeof(double));
    engine().step();
    // An identifier of 5103 gives 51030.1. The expected value is worked out in doubles too and
    // compared exactly, without a tolerance.
    EXPECT_EQ(output_value(sensor, 1), t["cell_id"].get<double>() * 10 + 0.1) << "row " << t["row"];
    EXPECT_EQ(output_value(sensor, 8), 0.1) << "row " << t["row"];
  }
  EXPECT_EQ(run_process({brimlow(), "info", "Brimlow", "6", "--towers"}).status, 2) << "only the sensor has towers";
}

TEST(ChartCatalogNames, AnElementTypeAndTheClassOfItsValues) {
  // The two names differ for a boolean, whose values are of class logical. SS_TYPE_COUNT is the
  // number of types and not a type itself, so it stands for a code without a name.
  const struct { DTypeId type; const char* type_name; const char* class_name; } kNames[] = {
      {SS_DOUBLE, "double", "double"}, {SS_UINT8, "uint8", "uint8"},     {SS_INT16, "int16", "int16"},
      {SS_BOOLEAN, "boolean", "logical"}, {SS_TYPE_COUNT, "unknown", "unknown"}};
  for (const auto& n : kNames) {
    EXPECT_EQ(sim::type_name(n.type), n.type_name);
    EXPECT_EQ(sim::class_name_of(n.type), n.class_name) << n.type_name;
  }
}

}  // namespace
