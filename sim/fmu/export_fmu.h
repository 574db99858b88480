// Exports a model, or one chart as a model of one block, as a co-simulation
// unit: modelDescription.xml, the unit's binary with the host library it
// links, and the module and the model file it runs, in one zip archive that
// runs wherever it is unpacked.
#pragma once

#include <string>
#include <vector>

#include "sim/fmu/unit.h"
#include "sim/model.h"

namespace fmu {

// One chart as a model: one block, every input port the unit's input, every
// output port in a sink. Throws sim::ModelError for a chart the module does
// not hold.
sim::Model chart_model(const std::string& machine, double chart, double sample_time, bool checks);

struct ExportReport {
  std::string model_identifier;
  Unit unit;
  std::vector<std::string> notes;  // what of the model the unit leaves out
};

// Writes the archive at `output`. Throws sim::ModelError for a model that
// cannot be a unit, std::runtime_error naming the file for a file that cannot
// be read or written.
ExportReport export_fmu(const sim::Model& model, const std::string& output);

// The model identifier for an archive file: its name without ".fmu", as a C
// identifier ("assembler.fmu" -> "assembler", "9 x.fmu" -> "_9_x").
std::string model_identifier_for(const std::string& output);

}  // namespace fmu
