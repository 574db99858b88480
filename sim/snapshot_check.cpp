/*
 * Answers by doing the load for real on an engine and block made for this one call, and turns a
 * SnapshotFileError or SimulationError into the returned text. Other exceptions pass through to
 * the caller.
 */
#include "sim/snapshot_check.h"

#include "sim/chart_catalog.h"
#include "sim/engine.h"
#include "sim/snapshot_file.h"

namespace sim {

std::string snapshot_refusal(Module& module, const std::string& path, const std::string& machine, double chart) {
  if (!find_chart(machine, chart))
    return path + ": the module holds no chart " + chart_name(machine, chart) + "; its charts are " + chart_list();
  Engine engine(module);
  Block& block = engine.add_block(block_of(machine, chart, machine + "/State check/eML_blk_kernel"));
  try {
    engine.start();
    load_snapshot_file(engine, block, path);
    engine.terminate();
  } catch (const SnapshotFileError& e) {
    return e.what();
  } catch (const SimulationError& e) {
    // The path is put in front so that an engine error names the file too.
    return path + ": " + e.what();
  }
  return {};
}

}  // namespace sim
