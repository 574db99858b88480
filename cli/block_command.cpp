// `brimlow block MACHINE CHART`: one block from start to terminate over
// input records, as a model of one block with a source and a sink.
#include <optional>
#include <string>

#include "cli/block_decoders.h"
#include "cli/chart_arguments.h"
#include "cli/commands.h"
#include "cli/number_options.h"
#include "cli/run_outcome.h"
#include "cli/run_watch.h"
#include "sim/block_session.h"
#include "sim/chart_catalog.h"
#include "sim/run.h"

namespace cli {

namespace {

// What the command line gives for one run. The options are bound to these fields by reference
// while parsing; check_decoders and run_block read them afterwards.
struct BlockOptions {
  std::string machine;
  double chart = 0;
  std::string path;  // empty: MACHINE/Chart N/eML_blk_kernel
  std::optional<long> steps;
  std::string in = "-", out = "-";
  std::string format = "raw";
  std::optional<std::string> in_format, out_format;  // each as --format when not given
  bool frames = false, decode = false;
  std::string save_state, load_state, coverage;
  WatchOptions watch;
};

// Every name but "csv" means raw; the IsMember checks on the options let no third name through.
sim::RecordFormat format_named(const std::string& name) {
  return name == "csv" ? sim::RecordFormat::csv : sim::RecordFormat::raw;
}

// Every input port fed from --in, every output port from 1 up to --out.
sim::Model model_of(const BlockOptions& o) {
  sim::Model model;
  model.steps = o.steps;
  model.coverage = o.coverage;
  sim::ModelBlock block;
  block.name = "block";
  block.path = o.path.empty() ? sim::default_block_path(o.machine, o.chart) : o.path;
  block.machine = o.machine;
  block.chart = o.chart;
  block.load_state = o.load_state;
  block.save_state = o.save_state;
  model.blocks.push_back(block);
  const sim::ChartInfo* chart = sim::find_chart(o.machine, o.chart);
  // An unknown chart also gets one step when --steps is absent, and returns with its block but
  // without source or sink, since its ports are not known. A known chart without inputs goes on,
  // so its outputs still reach the sink.
  if (!chart || chart->inputs.empty()) {
    if (!model.steps) model.steps = 1;  // a block without inputs steps once
    if (!chart) return model;           // its start shows the module's own answer
  }
  sim::Source in{"input", {}, o.in, {}, format_named(o.in_format.value_or(o.format)), sim::SourceEnd::stop};
  // The source's targets follow the chart's port order, which fixes the layout of an input record.
  for (const sim::PortInfo& p : chart->inputs) in.to.push_back({"block", p.name});
  if (!in.to.empty()) model.sources.push_back(in);
  if (o.frames || o.decode) return model;  // the decoder writes instead of a sink
  sim::Sink out{"output", {}, o.out, format_named(o.out_format.value_or(o.format))};
  for (const sim::PortInfo& p : chart->outputs) out.from.push_back({"block", p.name});
  model.sinks.push_back(out);
  return model;
}

// Takes one of two paths. Plain records leave through the model's own sink, so running and
// reporting is enough. With --frames or --decode the model has no sink, so the output file is
// opened here and its writer is set up before run_to_end takes the steps.
int run_block(const BlockOptions& o) {
  sim::Module module;
  RunWatch watch(o.watch);
  sim::Run run(module, model_of(o), true);
  watch.attach(run);
  if (!o.frames && !o.decode) return watch.report(run, sim::run_to_end(run));
  OutputFile out(o.out);
  // Both flags cannot be set here: check_decoders ties them to different charts.
  if (o.frames) write_frames(run, "block", out, format_named(o.out_format.value_or(o.format)));
  else write_sensor_table(run, "block", out);
  sim::RunOutcome outcome = sim::run_to_end(run);
  // The file is closed before the report, while the outcome is at hand.
  close_output(out, outcome);
  return watch.report(run, outcome);
}

// --frames and --decode belong to one chart each; --decode writes csv only.
void check_decoders(const BlockOptions& o) {
  // The chart number is a double, but whole numbers this small are held exactly, so == is
  // reliable.
  bool assembler = o.machine == "Brimlow" && o.chart == 6, sensor = o.machine == "Marrowfield" && o.chart == 2;
  if (o.frames && !assembler) throw CLI::ValidationError("--frames", "is for the frame assembler, Brimlow 6");
  if (o.decode && !sensor) throw CLI::ValidationError("--decode", "is for the cell sensor, Marrowfield 2");
  // Only an explicit --out-format is tested. An empty optional never equals "raw", and --format is
  // raw by default, so --decode alone passes and writes csv.
  if (o.decode && o.out_format == "raw")
    throw CLI::ValidationError("--decode", "writes csv; --out-format raw cannot go with it");
}

}  // namespace

// Declares the options and hands back the subcommand with the function that runs it. The bound
// fields must outlive this call, so they sit in a shared record that both lambdas hold by value.
Command add_block_command(CLI::App& app) {
  auto options = std::make_shared<BlockOptions>();
  BlockOptions& o = *options;
  auto* cmd = app.add_subcommand("block", "Run one block from start to terminate over input records");
  add_chart_arguments(cmd, o.machine, o.chart);
  add_steps_option(cmd, o.steps, "Run N steps (default: one per whole input record)");
  cmd->add_option("--in", o.in, "Input file (default: standard input)");
  cmd->add_option("--out", o.out, "Output file (default: standard output)");
  cmd->add_option("--format", o.format, "Record format of input and output: raw (little-endian bytes) or csv")
      ->check(CLI::IsMember({"raw", "csv"}));
  // These two stay empty unless given, so value_or can fall back to --format whatever the order of
  // the arguments: --format csv --out-format raw reads csv and writes raw.
  cmd->add_option("--in-format", o.in_format, "Record format of the input (default: --format)")
      ->check(CLI::IsMember({"raw", "csv"}));
  cmd->add_option("--out-format", o.out_format, "Record format of the output (default: --format)")
      ->check(CLI::IsMember({"raw", "csv"}));
  cmd->add_flag("--frames", o.frames,
                "Brimlow 6: write only the frames completed, each once (csv: step, stream offset, 80 bytes)");
  cmd->add_flag("--decode", o.decode,
                "Marrowfield 2: write per step the position, the towers heard, their timing advances and ranges (csv)");
  cmd->add_option("--path", o.path, "The block's path in its model");
  cmd->add_option("--save-state", o.save_state,
                  "Save the block's snapshot and the input no step used at the end, also after Ctrl-C or a stop "
                  "(MAT-file)");
  cmd->add_option("--load-state", o.load_state,
                  "Apply a saved snapshot before the first step, and read the input it kept first (MAT-file)");
  cmd->add_option("--coverage", o.coverage,
                  "Record coverage over the run and write it as JSON (what sf_debug_api coverage answers)");
  add_watch_options(cmd, o.watch);
  cmd->footer(
      "Per step the block reads its input ports in port order and writes its output ports 1 and up.\n"
      "  Brimlow 5: 80 bytes in, 10 doubles out    Brimlow 6: 83 bytes in, 80 bytes out\n"
      "  Brimlow 7: 33 doubles in, 33 doubles out  Marrowfield 2: Lat, Lon, Alt in; CellID1-7, TA1-7 out\n"
      "A step that stops writes nothing; its error goes to stderr with the step, the block and the input\n"
      "bytes it read, and the exit status is 1. Output files are written whole when the run ends.");
  // Checked when parsing completes, because the rules span several options; a bad combination then
  // fails as a usage error before a module or output file is opened.
  cmd->parse_complete_callback([options] { check_decoders(*options); });
  return {cmd, [options] { return run_block(*options); }};
}

}  // namespace cli
