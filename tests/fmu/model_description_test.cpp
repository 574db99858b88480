// modelDescription.xml of each chart's unit: well-formed, of version 3.0,
// with every required element and attribute, one variable per port as the
// chart's ports are listed below, and a token that follows the charts'
// checksums.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <regex>
#include <set>

#include "sim/fmu/unit.h"
#include "tests/support/fmu_unit.h"
#include "tests/support/run_process.h"

using namespace testing_support;

namespace {

// `elements` is the length of the port's array, with 1 for a scalar.
struct Port {
  std::string name, type;
  size_t elements;
};

// The order within each list matters, because the test matches ports to variables by position.
struct ChartPorts {
  const char* machine;
  const char* chart;
  std::vector<Port> inputs, outputs;
};

// The ports as the charts' descriptions give them.
std::vector<ChartPorts> chart_ports() {
  ChartPorts sensor{"Marrowfield", "2", {{"Lat", "Float64", 1}, {"Lon", "Float64", 1}, {"Alt", "Float64", 1}}, {}};
  // Yields CellID1 to CellID7 and then TA1 to TA7, fourteen scalar outputs, not the two kinds
  // interleaved.
  for (const char* kind : {"CellID", "TA"})
    for (int k = 1; k <= 7; ++k) sensor.outputs.push_back({kind + std::to_string(k), "Float64", 1});
  return {{"Brimlow", "5", {{"frameIn", "UInt8", 80}}, {{"frameOut", "Float64", 10}}},
          {"Brimlow", "6", {{"dataIn", "UInt8", 83}}, {{"frameOut", "UInt8", 80}}},
          {"Brimlow", "7", {{"frameIn", "Float64", 33}}, {{"frameOut", "Float64", 33}}},
          sensor};
}

// Builds the start value expected of an array: zeros(3) is "0 0 0" and zeros(1) is "0", with no
// trailing space.
std::string zeros(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += i ? " 0" : "0";
  return s;
}

// pugixml returns an empty string for an attribute that is absent, so comparing with "" below is
// how an attribute is required to be missing or empty.
void expect_variable(pugi::xml_node v, const Port& p, const char* causality) {
  SCOPED_TRACE(p.name);
  EXPECT_STREQ(v.name(), p.type.c_str());
  EXPECT_STREQ(v.attribute("name").value(), p.name.c_str());
  EXPECT_STREQ(v.attribute("causality").value(), causality);
  EXPECT_STREQ(v.attribute("variability").value(), "discrete");
  // Inputs must carry a start value and no `initial`; outputs the reverse, with `initial` set to
  // "calculated".
  bool input = std::string(causality) == "input";
  EXPECT_EQ(v.attribute("start").value(), input ? zeros(p.elements) : "");
  EXPECT_STREQ(v.attribute("initial").value(), input ? "" : "calculated");
  // A missing Dimension counts as one element. That alone would let a scalar with a Dimension of 1
  // pass, so the next check ties the element's presence to the size.
  size_t dimension = v.child("Dimension") ? v.child("Dimension").attribute("start").as_ullong() : 1;
  EXPECT_EQ(dimension, p.elements);
  EXPECT_EQ(v.child("Dimension").empty(), p.elements == 1) << "scalars have no Dimension";
}

TEST(ModelDescription, EachChartsUnitDescribesItselfWhole) {
  for (const ChartPorts& c : chart_ports()) {
    SCOPED_TRACE(std::string(c.machine) + " " + c.chart);
    ScratchFolder folder;
    // The unit's name varies with the chart and returns as modelIdentifier below. The sample time
    // 0.25 is exact in binary, so stepSize can be compared without a tolerance.
    UnpackedUnit unit = export_unit(folder, "unit_" + std::string(c.chart), {c.machine, c.chart, "--sample-time", "0.25"});
    // A second parser judges whether the XML is well-formed, independently of pugixml, which the
    // remaining checks use.
    ProcessResult lint = run_process({"/usr/bin/xmllint", "--noout", unit.dir + "/modelDescription.xml"});
    EXPECT_EQ(lint.status, 0) << lint.err;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(unit.description().c_str()));
    pugi::xml_node root = doc.child("fmiModelDescription");
    EXPECT_STREQ(root.attribute("fmiVersion").value(), "3.0");
    EXPECT_STRNE(root.attribute("modelName").value(), "");
    // regex_match has to cover the whole string, so text before or after the braces fails as well
    // as uppercase digits.
    EXPECT_TRUE(std::regex_match(root.attribute("instantiationToken").value(),
                                 std::regex(R"(\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\})")));
    pugi::xml_node cs = root.child("CoSimulation");
    EXPECT_EQ(cs.attribute("modelIdentifier").value(), "unit_" + std::string(c.chart));
    for (const char* flag : {"canGetAndSetFMUState", "canSerializeFMUState", "canHandleVariableCommunicationStepSize"})
      EXPECT_STREQ(cs.attribute(flag).value(), "true") << flag;
    EXPECT_EQ(root.child("DefaultExperiment").attribute("stepSize").as_double(), 0.25);
    EXPECT_TRUE(root.child("LogCategories").find_child_by_attribute("Category", "name", "logStatusError"));

    std::vector<pugi::xml_node> vars;
    for (pugi::xml_node v : root.child("ModelVariables").children()) vars.push_back(v);
    // The extra one is the independent variable, which comes first: the sensor chart has 1 + 3 +
    // 14 = 18. This must be an ASSERT, since the code below indexes by these counts.
    ASSERT_EQ(vars.size(), 1 + c.inputs.size() + c.outputs.size());
    EXPECT_STREQ(vars[0].attribute("causality").value(), "independent");
    std::set<unsigned> references;
    // A set drops duplicates, so a repeated reference makes it smaller than the list of variables.
    for (pugi::xml_node v : vars) references.insert(v.attribute("valueReference").as_uint());
    EXPECT_EQ(references.size(), vars.size()) << "value references are unique";
    std::vector<unsigned> outputs;
    for (size_t i = 0; i < c.inputs.size(); ++i) expect_variable(vars[1 + i], c.inputs[i], "input");
    for (size_t i = 0; i < c.outputs.size(); ++i) {
      // Outputs follow the inputs, so the sensor chart's first output is at index 1 + 3 = 4.
      pugi::xml_node v = vars[1 + c.inputs.size() + i];
      expect_variable(v, c.outputs[i], "output");
      outputs.push_back(v.attribute("valueReference").as_uint());
    }
    // Both lists must name precisely the outputs' value references, in the order of the variables,
    // since vectors are compared element by element.
    for (const char* kind : {"Output", "InitialUnknown"}) {
      std::vector<unsigned> listed;
      for (pugi::xml_node n : root.child("ModelStructure").children(kind)) listed.push_back(n.attribute("valueReference").as_uint());
      EXPECT_EQ(listed, outputs) << kind;
    }
  }
}

TEST(ModelDescription, TheTokenFollowsTheChecksumsAndTheModel) {
  std::array<uint32_t, 4> checksum = {3849963056u, 1072739403u, 2089937231u, 1955103050u};
  std::string token = fmu::instantiation_token("model", {checksum});
  EXPECT_EQ(fmu::instantiation_token("model", {checksum}), token);
  // One trailing space is enough of a change to the model's text to require another token.
  EXPECT_NE(fmu::instantiation_token("model ", {checksum}), token);
  // Changes one checksum word at a time, so a token that left out any of the four would be caught.
  for (size_t i = 0; i < 4; ++i) {
    std::array<uint32_t, 4> changed = checksum;
    changed[i] += 1;
    EXPECT_NE(fmu::instantiation_token("model", {changed}), token) << i;
  }
  ScratchFolder folder;
  // Units a and b differ only in name and must share a token, so the name may not enter into it; c
  // differs in its sample time and must not share theirs.
  UnpackedUnit a = export_unit(folder, "a", {"Brimlow", "6"}), b = export_unit(folder, "b", {"Brimlow", "6"}),
               c = export_unit(folder, "c", {"Brimlow", "6", "--sample-time", "0.5"});
  EXPECT_EQ(a.token, b.token) << "the same unit exported twice";
  EXPECT_NE(a.token, c.token);
}

TEST(ModelDescription, AnInstantiationWithAnotherTokenIsRefused) {
  ScratchFolder folder;
  UnitBinary binary(export_unit(folder, "a", {"Brimlow", "6"}));
  UnitInstance unit(binary, "{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(unit.handle(), nullptr);
  // An ASSERT, because the checks below read the first log entry. Exactly one message is expected
  // for a refusal.
  ASSERT_EQ(unit.log.size(), 1u);
  EXPECT_EQ(unit.log[0].category, "logStatusError");
  // The searched text stops just before the unit's own token, so the test does not depend on that
  // token's value.
  EXPECT_NE(unit.log[0].message.find("the instantiation token {00000000-0000-0000-0000-000000000000} is not this unit's "),
            std::string::npos)
      << unit.log[0].message;
}

}  // namespace
