// The roads that the fault sweeps fail call by call: a block's whole life,
// a fresh block's few clean steps, and one command-road call.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/faults/fault_sweep.h"
#include "tests/support/command_call.h"

namespace testing_support {

struct ChartCase {
  const char* machine;
  int chart;
};
// Each chart the module holds.
const std::vector<ChartCase>& every_chart();
void PrintTo(const ChartCase& c, std::ostream* os);

// Set work widths, start, initialise, two steps, snapshot get, a step,
// snapshot set, a step, terminate; with a debugger attached and coverage
// recorded when `listening`, so that their calls are made too.
RoadRun block_life(const std::string& machine, int chart, bool listening, const Arm& arm);
// Start, three steps and terminate of a fresh block, nobody listening.
RoadRun clean_steps(const std::string& machine, int chart, const Arm& arm);

// A block of the chart a few steps in saves its snapshot file over an old
// one; a fresh block of the chart loads it and steps on.
RoadRun snapshot_file_road(const std::string& machine, int chart, const Arm& arm);

// The default model, a few steps of it, a block starting from a snapshot
// file, every sink, two saved states and the coverage written to files,
// some over old ones.
RoadRun model_run_road(const Arm& arm);
// Whether a file the model run left after a stop is whole: records that
// begin a clean run's, a snapshot file that reads, coverage that parses.
std::string whole_model_output(const std::string& name, const std::string& bytes, const std::string* clean);

// A folder of its own for one run of a road, removed with what it holds.
class RoadFolder {
 public:
  RoadFolder();
  ~RoadFolder();
  RoadFolder(const RoadFolder&) = delete;
  RoadFolder& operator=(const RoadFolder&) = delete;
  std::string path(const std::string& name) const;
  void put(const std::string& name, const std::string& bytes) const;
  // Every file in it by name, with its bytes.
  std::map<std::string, std::string> files() const;

 private:
  std::string dir_;
};

// One call of the command road with arguments made beforehand; the answer
// as bytes.
RoadRun command_call(const std::vector<const mxArray*>& args, const Arm& arm);

// A value's class, size, field names and bytes, nested values included.
std::string dump(const mxArray* a);

}  // namespace testing_support
