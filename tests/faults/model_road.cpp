// The model-run road: the default model with its outputs to files.
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "host/helpers/owned_array.h"
#include "sim/install_paths.h"
#include "sim/mat_file.h"
#include "sim/model_file.h"
#include "sim/run.h"
#include "sim/snapshot_file.h"
#include "tests/faults/roads.h"
#include "tests/support/module_fixture.h"

namespace testing_support {

namespace {

constexpr int kModelSteps = 4;  // enough for frames, towers and saved states, few enough to fail call by call

// A snapshot file of the cell sensor a step in, for the model to load;
// made once, by the first road, before anything is armed.
const std::vector<unsigned char>& sensor_state() {
  static const std::vector<unsigned char> bytes = [] {
    sim::Engine engine(shared_module());
    sim::Block& sensor = engine.add_block(chart_block("Marrowfield", 2));
    engine.start();
    engine.step();
    std::vector<unsigned char> file = sim::snapshot_file_bytes(engine, sensor);
    engine.terminate();
    return file;
  }();
  return bytes;
}

// The default model, its inputs where they are, its outputs in `folder`,
// the sensor starting from a snapshot file.
sim::Model model_writing_to(const RoadFolder& folder) {
  std::ifstream in(sim::default_model_path());
  nlohmann::json model = nlohmann::json::parse(in);
  model["steps"] = kModelSteps;
  model["coverage"] = folder.path("coverage.json");
  for (auto& sink : model["sinks"]) {
    bool csv = sink["name"] != "values";
    sink["file"] = folder.path(sink["name"].get<std::string>() + (csv ? ".csv" : ".bin"));
    sink["format"] = csv ? "csv" : "raw";
  }
  for (auto& block : model["blocks"])
    if (block["name"] == "assembler" || block["name"] == "sensor")
      block["save_state"] = folder.path(block["name"].get<std::string>() + ".mat");
  for (auto& block : model["blocks"])
    if (block["name"] == "sensor") block["load_state"] = folder.path("sensor_start.mat");
  return sim::parse_model(model.dump(), sim::default_model_path());
}

std::string outcome_errors(const sim::RunOutcome& outcome) {
  std::string text;
  for (const sim::RunError& e : outcome.errors) text += (text.empty() ? "" : "; ") + e.text;
  return text;
}

}  // namespace

RoadRun model_run_road(const Arm& arm) {
  RoadFolder folder;
  folder.put("values.bin", "older values\n");
  folder.put("assembler.mat", "an older snapshot file\n");
  folder.put("sensor_start.mat", std::string(sensor_state().begin(), sensor_state().end()));
  sim::Model model = model_writing_to(folder);
  RoadRun run;
  run.files_before = folder.files();
  std::unique_ptr<sim::Run> model_run;
  arm();
  try {
    model_run = std::make_unique<sim::Run>(shared_module(), model);
  } catch (const std::runtime_error& e) {  // a model or file the run cannot begin with
    run.failed = true;
    run.error = e.what();
  }
  try {
    if (model_run) {
      sim::RunOutcome outcome = sim::run_to_end(*model_run);
      run.failed = outcome.failure != sim::RunFailure::none;
      run.error = outcome_errors(outcome);
      run.ended_early = outcome.failure == sim::RunFailure::stopped;
    }
  } catch (const std::exception& e) {
    run.failed = true;
    run.error = e.what();
    run.fault = std::string("an error escaped the run's end instead of becoming its outcome: ") + e.what();
  }
  model_run.reset();  // its temporary files gone, as when a caller's error unwinds it
  run.files_after = folder.files();
  for (const auto& [name, bytes] : run.files_after) run.outputs += name + "\n" + comparable(bytes);
  return run;
}

std::string whole_model_output(const std::string& name, const std::string& bytes, const std::string* clean) {
  auto ends_with = [&](const char* tail) { return name.size() > 4 && name.compare(name.size() - 4, 4, tail) == 0; };
  if (ends_with(".mat")) {
    try {
      host::OwnedArray snapshot(sim::read_mat_variable(std::vector<unsigned char>(bytes.begin(), bytes.end()), name,
                                                       "snapshot"));
      return "";
    } catch (const std::exception& e) {
      return std::string("is no snapshot file that reads: ") + e.what();
    }
  }
  if (ends_with("json")) return nlohmann::json::accept(bytes) ? "" : "is not whole JSON";
  // A sink's file: the first records of a clean run's, each whole.
  if (!clean || clean->compare(0, bytes.size(), bytes) != 0) return "does not begin a clean run's records";
  bool whole = ends_with(".csv") ? bytes.empty() || bytes.back() == '\n' : bytes.size() % (clean->size() / kModelSteps) == 0;
  return whole ? "" : "ends part-way through a record";
}

}  // namespace testing_support
