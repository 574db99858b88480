// One instance of a unit as an importer drives it: the unit's blocks in a
// run of their own, where the instance stands in its life, the importer's
// logger, and the states it has handed out.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fmu/fmi3_types.h"
#include "sim/fmu/unit.h"
#include "sim/module.h"
#include "sim/run.h"

namespace fmu {

// Where an instance stands. `failed` follows a call that returned fmi3Error
// in a step or a state change: only a state set, a reset or the free help.
enum class Phase { instantiated, initialisation, stepping, terminated, failed };

// A call the instance refuses; its text goes to the importer's logger.
struct CallError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Logger {
  fmi3LogMessageCallback callback = nullptr;
  fmi3InstanceEnvironment environment = nullptr;
  bool debug_on = false;                // fmi3SetDebugLogging's switch
  std::set<std::string> categories;     // those switched on; empty: all of them
};

// What an fmi3FMUState points at: a state as its serialized bytes.
struct StateBytes {
  std::vector<uint8_t> bytes;
};

// The block buffer a variable reads (outputs) or writes (inputs).
struct Place {
  void* input;
  const void* output;
  size_t bytes;
};

struct Instance {
  std::string name;
  Logger logger;
  std::string resources;  // the unit's resource folder, ending in '/'
  std::string model_text;
  std::string token;
  std::shared_ptr<sim::Module> module;
  Unit unit;
  std::unique_ptr<sim::Run> run;
  bool blocks_ended = false;  // terminated: the run's buffers stay readable until a reset or the free
  std::vector<Place> places;  // one per variable, in value-reference order
  Phase phase = Phase::instantiated;
  long steps = 0;             // sample times since the start
  double start_time = 0;
  std::vector<uint8_t> final_state;  // the state when the instance was terminated
  std::set<StateBytes*> states;      // handed out and not yet freed
};

// Loads the unit from its resource folder, starts its blocks (set work
// widths, start) and checks the importer's token. Throws CallError.
std::unique_ptr<Instance> create_instance(const std::string& name, const std::string& token,
                                          const std::string& resources, Logger logger);

// A new run of the unit's blocks, started; the old one ended first.
void restart_run(Instance& instance);
// Initialise conditions of every block, then the snapshot files the model loads.
void initialise_run(Instance& instance);
// Terminate of every block; the run's buffers stay. Throws the first error.
void terminate_blocks(Instance& instance);
// The run released, its blocks terminated first if they still run.
void release_run(Instance& instance);
// Everything the instance holds released, and its handle no longer valid.
void free_instance(Instance* instance);

// The unit's time: the start time and the sample times since.
double time_of(const Instance& instance);

// To the importer's logger: errors always, warnings while debug logging
// of their category is on.
void log_error(const Instance& instance, const std::string& text);
void log_warning(const Instance& instance, const std::string& text);

// The instance behind an importer's handle; throws CallError for null.
Instance& instance_of(fmi3Instance handle, const char* function);

}  // namespace fmu
