// `brimlow run MODEL.json`: runs a model file. Sinks with a file write
// there; the records of sinks without one are printed on standard output as
// csv, one section per sink.
#include <cstdio>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/number_options.h"
#include "cli/run_outcome.h"
#include "cli/run_watch.h"
#include "sim/model_file.h"
#include "sim/run.h"

namespace cli {

namespace {

struct RunOptions {
  std::string model;
  std::optional<long> steps;
  WatchOptions watch;
};

void print_memory_sinks(const sim::Run& run) {
  bool first = true;
  for (const sim::Sink& sink : run.model().sinks) {
    if (!sink.file.empty()) continue;
    std::printf("%s# sink %s:", first ? "" : "\n", sink.name.c_str());
    for (const sim::PortRef& p : sink.from) std::printf(" %s", p.text().c_str());
    std::printf("\n");
    first = false;
    const sim::RecordLayout& layout = run.sink_layout(sink.name);
    sim::RecordWriter writer(stdout, "standard output", sim::RecordFormat::csv, layout);
    const std::vector<unsigned char>& data = run.sink_data(sink.name);
    long step = 0;
    for (size_t at = 0; layout.bytes() && at + layout.bytes() <= data.size(); at += layout.bytes(), ++step)
      writer.write(data.data() + at, step + 1, static_cast<double>(step) * run.model().sample_time);
  }
}

int run_model(const RunOptions& o) {
  sim::Model model = sim::read_model_file(o.model);
  if (o.steps) model.steps = o.steps;
  sim::Module module;
  RunWatch watch(o.watch);
  sim::Run run(module, std::move(model));
  watch.attach(run);
  int status = watch.report(run, sim::run_to_end(run));
  try {
    print_memory_sinks(run);
  } catch (const sim::OutputClosed&) {
    // the reader of standard output has gone: nothing more to print
  }
  return status;
}

}  // namespace

Command add_run_command(CLI::App& app) {
  auto options = std::make_shared<RunOptions>();
  auto* cmd = app.add_subcommand("run", "Run a model file (JSON): its blocks, connections, sources and sinks");
  cmd->add_option("model", options->model, "The model file")->required();
  add_steps_option(cmd, options->steps, "Run N steps (default: the model's own)");
  add_watch_options(cmd, options->watch);
  cmd->footer("The README describes the model file format; models/default.json is the default model.");
  return {cmd, [options] { return run_model(*options); }};
}

}  // namespace cli
