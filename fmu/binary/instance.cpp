/*
 * Takes an importer's handle from creation to free. Creation reads the model text, loads the
 * module, starts a run and accepts the importer's token only if it matches the one computed from
 * that run. A restart replaces the run under the same handle; the buffer addresses in `places`
 * belong to the current run, so both are set up and dropped together. Handles are looked up among
 * the live instances before they are followed.
 */
#include "fmu/binary/instance.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sim/fmu/archive_layout.h"
#include "fmu/binary/unit_files.h"
#include "sim/fmu/log_categories.h"
#include "sim/model_file.h"
#include "sim/runtime_checks.h"
#include "sim/snapshot_file.h"

namespace fmu {

namespace {

namespace fs = std::filesystem;

// Every instance of this binary, so that a stale handle is refused.
std::set<const Instance*>& live_instances() {
  static std::set<const Instance*> live;
  return live;
}

// One module per path for all instances of this binary: it unloads with the
// last of them, unless another unit's blocks still hold the host's lock.
std::shared_ptr<sim::Module> module_at(const std::string& path) {
  static std::map<std::string, std::weak_ptr<sim::Module>> loaded;
  // A new path, or one whose module has gone, locks to null and is loaded below.
  std::shared_ptr<sim::Module> m = loaded[path].lock();
  if (!m) {
    m = std::make_shared<sim::Module>(path);
    loaded[path] = m;
  }
  return m;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CallError("cannot read " + path + ": unpack the whole archive of the unit");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Matches each variable's port name once per run, so later access needs no search. Expects the
// name to be in the chart's list: the loop ends on a match.
void place_variables(Instance& in) {
  in.places.clear();
  for (const Variable& v : in.unit.variables) {
    sim::Block& b = in.run->block(v.port.block);
    const sim::ChartInfo* chart = sim::find_chart(b.record()->machine, b.record()->chart_file_number);
    const auto& ports = v.causality == Causality::input ? chart->inputs : chart->outputs;
    int index = 0;
    while (ports[static_cast<size_t>(index)].name != v.port.port) ++index;
    // The third port, found at index 2, is `input(2)` among the inputs but `output(3)` among the
    // outputs. The pointer left null tells the variable's direction.
    if (v.causality == Causality::input) in.places.push_back({b.input(index), nullptr, b.input_bytes(index)});
    else in.places.push_back({nullptr, b.output(index + 1), b.output_bytes(index + 1)});
  }
}

void log_to(const Instance& in, fmi3Status status, const char* category, const std::string& text) {
  if (in.logger.callback) in.logger.callback(in.logger.environment, status, category, text.c_str());
}

}  // namespace

std::unique_ptr<Instance> create_instance(const std::string& name, const std::string& token,
                                          const std::string& resources, Logger logger) {
  auto in = std::make_unique<Instance>();
  in->name = name;
  in->logger = logger;
  in->resources = resources;
  check_host_library();
  std::string model_path = resources + kModelFile;
  in->model_text = read_text(model_path);
  in->unit = unit_of(sim::parse_model(in->model_text, model_path));
  in->module = module_at(resources + kModuleFile);
  // The token depends on the charts' checksums, which are read from a run, so the blocks start
  // before the importer's token can be judged.
  restart_run(*in);
  in->token = instantiation_token(in->model_text, chart_checksums(*in->run));
  if (token != in->token)
    throw CallError("the instantiation token " + token + " is not this unit's " + in->token +
                    ": the modelDescription.xml the importer read belongs to another unit or another build");
  // Registered last: a throw above destroys the instance before its address counts as a handle.
  live_instances().insert(in.get());
  return in;
}

void restart_run(Instance& in) {
  release_run(in);
  in.run = std::make_unique<sim::Run>(*in.module, in.unit.model);
  in.run->engine().set_step_size(in.unit.model.sample_time);
  place_variables(in);
  sim::set_runtime_checks(in.unit.model.checks);
  in.run->engine().start_blocks();
  in.steps = 0;
  in.phase = Phase::instantiated;
}

void initialise_run(Instance& in) {
  // Set again after restart_run: the call names no run, and another instance may have set its own
  // checks since.
  sim::set_runtime_checks(in.unit.model.checks);
  in.run->engine().initialise();
  // Loaded after initialise, so that a snapshot's values replace the initial conditions.
  for (const sim::ModelBlock& b : in.unit.model.blocks)
    if (!b.load_state.empty()) sim::load_snapshot_file(in.run->engine(), in.run->block(b.name), b.load_state);
}

void terminate_blocks(Instance& in) {
  if (!in.run || in.blocks_ended) return;
  // Set first, so that a terminate that throws is not repeated by a second call here.
  in.blocks_ended = true;
  in.run->terminate();
}

void release_run(Instance& in) {
  // Moved to a local first: if terminate throws, the instance is already without a run, and the
  // run is still destroyed.
  std::unique_ptr<sim::Run> run = std::move(in.run);
  in.places.clear();
  in.blocks_ended = false;
  if (run) run->terminate();
}

void free_instance(Instance* in) {
  // A null, unknown or already freed handle is not in the set, so the pointer is not followed.
  if (!live_instances().erase(in)) return;
  try {
    release_run(*in);
  } catch (const std::exception& e) {
    log_error(*in, std::string("fmi3FreeInstance: ") + e.what());
  }
  for (StateBytes* s : in->states) delete s;
  delete in;
}

double time_of(const Instance& in) {
  // Multiplied, not summed step by step, so rounding errors do not pile up: from 2.0, six steps of
  // 0.5 give 5.0.
  return in.start_time + static_cast<double>(in.steps) * in.unit.model.sample_time;
}

void log_error(const Instance& in, const std::string& text) { log_to(in, fmi3Error, kLogError, text); }

void log_warning(const Instance& in, const std::string& text) {
  const Logger& l = in.logger;
  if (l.debug_on && (l.categories.empty() || l.categories.count(kLogWarning))) log_to(in, fmi3Warning, kLogWarning, text);
}

Instance& instance_of(fmi3Instance handle, const char* function) {
  auto* in = static_cast<Instance*>(handle);
  if (!in || !live_instances().count(in))
    throw CallError(std::string(function) + ": the instance handle is null or was freed");
  return *in;
}

}  // namespace fmu
