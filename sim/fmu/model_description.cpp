/*
 * Builds the description as a pugixml tree and prints it to a string at the end.
 * model_description_xml fills the root's attributes and calls the helpers in the order in which
 * the FMI 3.0 schema wants the root's children, so the calls cannot be swapped freely. The
 * variables and the model structure both come from unit.variables and are tied together by value
 * reference.
 */
#include "sim/fmu/model_description.h"

#include <pugixml.hpp>
#include <sstream>

namespace fmu {

namespace {

// Two types are enough, since unit_of refuses a port that is neither uint8 nor double.
const char* type_element(const Variable& v) { return v.is_bytes() ? "UInt8" : "Float64"; }

// A double input port "a.u" of width 3 reads "input port a.u: 3 values"; a uint8 one of width 1
// ends in "1 byte".
std::string port_description(const Variable& v) {
  std::string kind = v.is_bytes() ? "byte" : "value";
  std::string count = std::to_string(v.elements()) + " " + kind + (v.elements() == 1 ? "" : "s");
  return (v.causality == Causality::input ? "input port " : "output port ") + v.port.text() + ": " + count;
}

// Inputs start at zero, as the block's input buffers do; outputs are
// calculated by the block, so they have no start.
void add_variable(pugi::xml_node variables, const Variable& v) {
  pugi::xml_node node = variables.append_child(type_element(v));
  node.append_attribute("name") = v.name.c_str();
  node.append_attribute("valueReference") = v.value_reference;
  // pugixml copies the text it is given, so the temporary string may end with the statement.
  node.append_attribute("description") = port_description(v).c_str();
  bool input = v.causality == Causality::input;
  node.append_attribute("causality") = input ? "input" : "output";
  // Written out because a Float64 without it counts as continuous.
  node.append_attribute("variability") = "discrete";
  if (input) {
    // An array needs one start value per element: width 3 gives "0 0 0".
    std::string start;
    for (size_t i = 0; i < v.elements(); ++i) start += i ? " 0" : "0";
    node.append_attribute("start") = start.c_str();
  } else {
    node.append_attribute("initial") = "calculated";
  }
  // A byte port is an array even at width 1, while a single double stays a scalar without a
  // Dimension.
  if (v.elements() > 1 || v.is_bytes()) node.append_child("Dimension").append_attribute("start") = v.elements();
}

void add_co_simulation(pugi::xml_node root, const Unit& unit, const DescriptionNames& names) {
  pugi::xml_node cs = root.append_child("CoSimulation");
  cs.append_attribute("modelIdentifier") = names.model_identifier.c_str();
  cs.append_attribute("canGetAndSetFMUState") = "true";
  cs.append_attribute("canSerializeFMUState") = "true";
  cs.append_attribute("canHandleVariableCommunicationStepSize") = "true";
  // The same text as the default experiment's stepSize, and it reads back as exactly the model's
  // double, so an importer sees one step size in both places.
  cs.append_attribute("fixedInternalStepSize") = exact_number(unit.model.sample_time).c_str();
}

void add_log_categories(pugi::xml_node root) {
  pugi::xml_node categories = root.append_child("LogCategories");
  pugi::xml_node error = categories.append_child("Category");
  error.append_attribute("name") = kLogError;
  error.append_attribute("description") = "A call that failed: a chart's stop, a refused argument or state";
  pugi::xml_node warning = categories.append_child("Category");
  warning.append_attribute("name") = kLogWarning;
  warning.append_attribute("description") = "A request the unit ignores";
}

void add_model_structure(pugi::xml_node root, const Unit& unit) {
  pugi::xml_node structure = root.append_child("ModelStructure");
  // The kinds are the outer loop because all Output elements must come before the first
  // InitialUnknown: outputs 3 and 4 give Output 3, Output 4, InitialUnknown 3, InitialUnknown 4.
  // Each output is in both groups because its initial value is calculated.
  for (const char* kind : {"Output", "InitialUnknown"}) {
    for (const Variable& v : unit.variables)
      if (v.causality == Causality::output) structure.append_child(kind).append_attribute("valueReference") = v.value_reference;
  }
}

}  // namespace

std::string model_description_xml(const Unit& unit, const DescriptionNames& names) {
  pugi::xml_document doc;
  // Without a declaration node, save would write one of its own that does not name the encoding.
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("fmiModelDescription");
  root.append_attribute("fmiVersion") = "3.0";
  root.append_attribute("modelName") = names.model_name.c_str();
  root.append_attribute("description") = names.description.c_str();
  root.append_attribute("generationTool") = "brimlow export-fmu";
  root.append_attribute("instantiationToken") = names.token.c_str();
  root.append_attribute("variableNamingConvention") = "flat";
  add_co_simulation(root, unit, names);
  add_log_categories(root);
  pugi::xml_node experiment = root.append_child("DefaultExperiment");
  experiment.append_attribute("startTime") = "0";
  experiment.append_attribute("stepSize") = exact_number(unit.model.sample_time).c_str();
  pugi::xml_node variables = root.append_child("ModelVariables");
  // Time is not in unit.variables, whose references start at 1, so it is added by hand under the
  // reference kept for it.
  pugi::xml_node time = variables.append_child("Float64");
  time.append_attribute("name") = "time";
  time.append_attribute("valueReference") = kTimeReference;
  time.append_attribute("description") = "Simulation time";
  time.append_attribute("causality") = "independent";
  time.append_attribute("variability") = "continuous";
  for (const Variable& v : unit.variables) add_variable(variables, v);
  add_model_structure(root, unit);
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace fmu
