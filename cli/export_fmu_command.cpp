// `brimlow export-fmu`: a chart, or a whole model file, as a co-simulation
// unit that any importer of the interface runs.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "sim/fmu/export_fmu.h"
#include "sim/model_file.h"

namespace cli {

namespace {

// An empty machine or model_file means that it was not given, which is how run_export tells the
// two ways of calling apart. The sample time and the checks matter only for a single chart.
struct ExportOptions {
  std::string machine;
  double chart = 0;
  std::string model_file, output;
  double sample_time = 1;
  std::string checks = "on";
};

int run_export(const ExportOptions& o) {
  // The two sides are equal when neither was given (both true) or when both were (both false), so
  // one comparison refuses both mistakes.
  if (o.model_file.empty() == o.machine.empty()) {
    std::fprintf(stderr, "brimlow export-fmu: give either MACHINE CHART or --model MODEL.json\n");
    return 2;
  }
  // Either source ends up as a sim::Model, so the export below needs no knowledge of which one was
  // used. A model file is read without the sample time or checks options.
  sim::Model model = o.model_file.empty() ? fmu::chart_model(o.machine, o.chart, o.sample_time, o.checks == "on")
                                          : sim::read_model_file(o.model_file);
  fmu::ExportReport report = fmu::export_fmu(model, o.output);
  for (const std::string& note : report.notes) std::fprintf(stderr, "brimlow export-fmu: note: %s\n", note.c_str());
  size_t inputs = 0;
  // The comparison adds 1 for an input and 0 otherwise. Whatever is not an input is counted as an
  // output below: 5 variables with 2 inputs print as 2 and 3.
  for (const fmu::Variable& v : report.unit.variables) inputs += v.causality == fmu::Causality::input;
  std::printf("wrote %s: unit '%s' with %zu inputs and %zu outputs, one step every %s\n", o.output.c_str(),
              report.model_identifier.c_str(), inputs, report.unit.variables.size() - inputs,
              fmu::exact_number(report.unit.model.sample_time).c_str());
  return 0;
}

}  // namespace

Command add_export_fmu_command(CLI::App& app) {
  // Parsing fills this object after the function has returned; the returned callable shares it and
  // so keeps it alive.
  auto options = std::make_shared<ExportOptions>();
  ExportOptions& o = *options;
  auto* cmd = app.add_subcommand("export-fmu", "Export a chart or a model file as an FMI 3.0 co-simulation unit (FMU)");
  // Neither positional is marked required, because --model replaces both; run_export checks the
  // choice instead.
  cmd->add_option("machine", o.machine, "Machine name (Brimlow, Marrowfield)");
  cmd->add_option("chart", o.chart, "Chart file number (5, 6, 7 of Brimlow; 2 of Marrowfield)");
  auto* model = cmd->add_option("--model", o.model_file, "A model file to export whole instead of one chart");
  cmd->add_option("-o,--output", o.output, "The archive to write (FILE.fmu); its name is the unit's model identifier")->required();
  // Excluded together with --model, as run_export would otherwise ignore the value without a word.
  cmd->add_option("--sample-time", o.sample_time, "Seconds between the chart's steps (default 1)")
      ->check(CLI::PositiveNumber)->excludes(model);
  cmd->add_option("--checks", o.checks, "The run-time's bounds and integer checks (default on)")
      ->check(CLI::IsMember({"on", "off"}))->excludes(model);
  cmd->footer(
      "The unit's inputs are the chart's input ports (a model's block inputs that no connection feeds), its\n"
      "outputs the chart's output ports (the ports a model's sinks take): UInt8 arrays for byte ports, Float64\n"
      "otherwise. A communication step must be a whole number of sample times.");
  return {cmd, [options] { return run_export(*options); }};
}

}  // namespace cli
