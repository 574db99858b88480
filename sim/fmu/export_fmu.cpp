/*
 * Gathers what the archive holds and writes it in one last call. export_fmu derives the unit,
 * finds the files to ship and writes the model text, then starts the blocks once for their
 * checksums. The steps form a chain: the token hashes the model text together with the checksums,
 * and the description carries the token, so neither can be made earlier. chart_model builds a
 * one-block model that can enter the same path.
 */
#include "sim/fmu/export_fmu.h"

#include <filesystem>
#include <stdexcept>

#include "sim/fmu/archive_layout.h"
#include "sim/fmu/archive.h"
#include "sim/fmu/model_description.h"
#include "sim/fmu/host_library.h"
#include "sim/chart_catalog.h"
#include "sim/install_paths.h"
#include "sim/model_check.h"
#include "sim/run.h"

namespace fmu {

namespace {

namespace fs = std::filesystem;

// The files the archive carries from the build or installation.
struct ShippedFiles {
  std::string binary, host_library, module;
};

ShippedFiles shipped_files() {
  ShippedFiles f;
  f.host_library = loaded_host_library();
  // The binary is looked for beside the host library this process has loaded, so the two come from
  // one folder. The library needs no existence test below, because loaded_host_library throws when
  // it is not loaded.
  f.binary = (fs::path(f.host_library).parent_path() / kBuiltBinaryFile).string();
  f.module = sim::default_module_path();
  for (const std::string* p : {&f.binary, &f.module})
    if (!fs::exists(*p)) throw std::runtime_error("cannot find " + *p + ", which the unit carries: build the project first (make build)");
  return f;
}

DescriptionNames names_of(const sim::Model& model, const std::string& identifier, const std::string& token) {
  DescriptionNames n;
  n.model_identifier = identifier;
  n.token = token;
  n.model_name = model.name;
  // end() stands for "no note", both when the notes are not an object and when the key is missing;
  // it is tested before is_string so that it is never dereferenced.
  const auto about = model.notes.is_object() ? model.notes.find("about") : model.notes.end();
  n.description = about != model.notes.end() && about->is_string() ? about->get<std::string>()
                                                                    : "the model of " + model.origin;
  return n;
}

// The token of the model text with the checksums the module's blocks give.
std::string token_of(const Unit& unit, const std::string& model_text) {
  // The module is declared before the run, so it is destroyed after it. The engine has to be
  // started before chart_checksums, which reads the numbers from the snapshots of started blocks.
  sim::Module module;
  sim::Run run(module, unit.model);
  run.engine().start();
  std::vector<std::array<uint32_t, 4>> checksums = chart_checksums(run);
  run.terminate();
  return instantiation_token(model_text, checksums);
}

// Takes the model as given, not the unit's: unit_of clears the sources, the coverage and the
// save_state names that these notes report.
std::vector<std::string> left_out(const sim::Model& model) {
  std::vector<std::string> notes;
  for (const sim::ModelBlock& b : model.blocks)
    if (!b.save_state.empty()) notes.push_back("block '" + b.name + "' saves no snapshot file: the importer keeps the unit's state");
  if (!model.coverage.empty()) notes.push_back("the unit records no coverage");
  for (const sim::Source& s : model.sources) notes.push_back("source '" + s.name + "' is left out: its ports are the unit's inputs");
  return notes;
}

}  // namespace

sim::Model chart_model(const std::string& machine, double chart, double sample_time, bool checks) {
  const sim::ChartInfo* info = sim::find_chart(machine, chart);
  if (!info)
    throw sim::ModelError("the module holds no chart " + sim::chart_name(machine, chart) + "; it holds " + sim::chart_list());
  sim::Model model;
  model.name = info->name();
  model.notes = {{"about", info->title}};
  model.sample_time = sample_time;
  model.steps = 0;
  model.checks = checks;
  sim::ModelBlock block;
  block.name = "block";
  block.path = machine + "/" + info->name() + "/eML_blk_kernel";
  block.machine = machine;
  block.chart = chart;
  model.blocks.push_back(block);
  for (const sim::PortInfo& p : info->inputs) model.inputs.push_back({block.name, p.name});
  // unit_of makes output variables only from what the sinks take, so one sink has to list every
  // output port or the unit would lack it.
  sim::Sink outputs{"outputs", {}, {}, sim::RecordFormat::raw};
  for (const sim::PortInfo& p : info->outputs) outputs.from.push_back({block.name, p.name});
  model.sinks.push_back(outputs);
  sim::check_model(model);
  return model;
}

std::string model_identifier_for(const std::string& output) {
  // Only the last extension goes: "out/my-model.v2.fmu" has the stem "my-model.v2" and gives
  // "my_model_v2". An empty stem gives "_". The cast matters because isalnum and isdigit are
  // undefined for negative char values.
  std::string stem = fs::path(output).stem().string(), id;
  for (char c : stem) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  if (id.empty() || std::isdigit(static_cast<unsigned char>(id[0]))) id = "_" + id;
  return id;
}

ExportReport export_fmu(const sim::Model& model, const std::string& output) {
  ExportReport report{model_identifier_for(output), unit_of(model), left_out(model)};
  ShippedFiles files = shipped_files();
  // Snapshot names are relative to the model file, which itself lies in the resource folder. A
  // block "a" that loads "/tmp/x.mat" is written as "states/a.mat" in the model text and stored as
  // "resources/states/a.mat".
  std::vector<std::pair<std::string, std::string>> states;
  for (const sim::ModelBlock& b : model.blocks)
    if (!b.load_state.empty()) states.push_back({b.name, std::string(kStatesFolder) + "/" + b.name + ".mat"});
  std::string model_text = unit_model_text(model, states);
  std::string token = token_of(report.unit, model_text);
  std::string resources = std::string(kResourcesFolder) + "/";
  std::string description = model_description_xml(report.unit, names_of(model, report.model_identifier, token));
  // The identifier names the binary's file here and is the modelIdentifier in the description; an
  // importer finds the binary by it, so both use report.model_identifier.
  std::vector<ArchiveEntry> entries = {
      ArchiveEntry::from_text(kModelDescriptionEntry, description),
      ArchiveEntry::from_file(std::string(kBinaryFolder) + "/" + report.model_identifier + ".so", files.binary, true),
      ArchiveEntry::from_file(std::string(kBinaryFolder) + "/" + kHostLibraryFile, files.host_library, true),
      ArchiveEntry::from_file(resources + kModuleFile, files.module, true),
      ArchiveEntry::from_text(resources + kModelFile, model_text)};
  // Each pair holds only the block's name and the archive name, so the block is looked up again
  // for the file to copy.
  for (const auto& [name, file] : states)
    for (const sim::ModelBlock& b : model.blocks)
      if (b.name == name) entries.push_back(ArchiveEntry::from_file(resources + file, b.load_state));
  write_archive(output, entries);
  return report;
}

}  // namespace fmu
