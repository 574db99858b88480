// One block of a chart on its own, fed from memory: a front end writes one
// step's inputs into the ports and reads the outputs, or hands over many
// steps' input records at once and gets their output records back, with
// the loop over steps in here. A record is the raw record of sim/records.h:
// the input (or output) ports one after another, little-endian. Input bytes
// that do not fill a record are kept, pending, for the next call. A step
// that stops leaves the block as it was before the step, so its state can
// be saved and the same input stops the same way.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/chart_catalog.h"
#include "sim/engine.h"
#include "sim/records.h"
#include "sim/resume.h"

namespace sim {

// A call on a block that was terminated.
struct BlockClosed : std::logic_error {
  using std::logic_error::logic_error;
};

enum class RecordsEnd {
  complete,     // every whole record stepped
  stopped,      // a step stopped: the chart's text, or an error raised by the module
  interrupted,  // Ctrl-C (sim/interrupts.h)
};

struct RecordsRun {
  size_t steps = 0;     // steps done, their output records written
  size_t consumed = 0;  // bytes of this call's input that those steps used, with any kept
  RecordsEnd end = RecordsEnd::complete;
  std::string text, where;  // for a stop: the error as it stands and the block's path
};

// "Brimlow/Chart 6/eML_blk_kernel": where a block of its own sits.
std::string default_block_path(const std::string& machine, double chart);

class BlockSession {
 public:
  // Builds and starts the block with the run-time's checks on or off;
  // throws std::invalid_argument for a chart the module does not hold and
  // SimulationError when the start fails.
  BlockSession(Module& module, const std::string& machine, double chart, const std::string& path, bool checks);

  const ChartInfo& chart() const { return *chart_; }
  const RecordLayout& input_layout() const { return inputs_; }
  const RecordLayout& output_layout() const { return outputs_; }
  Engine& engine() { return engine_; }
  Block& block() { return *block_; }
  bool checks() const { return checks_; }
  bool open() const { return open_; }

  // Steps done, beginning from those a moved block brings with it.
  long steps() const { return carried_steps_ + engine_.steps(); }
  void set_carried_steps(long steps) { carried_steps_ = steps - engine_.steps(); }

  // One step over the input ports as they stand.
  void step();

  // How many steps `bytes` more input bytes make, with those pending.
  size_t steps_for(size_t bytes) const { return (pending_.size() + bytes) / record_bytes_; }
  // Steps over the pending bytes and then `bytes`, one per whole record,
  // writing steps_for(n) output records to `out` (fewer when it ends
  // early: after a stop or an interrupt the bytes from the record that was
  // not stepped on are neither used nor kept).
  RecordsRun run(const unsigned char* bytes, size_t n, unsigned char* out);

  const std::vector<unsigned char>& pending() const { return pending_; }
  void set_pending(std::vector<unsigned char> bytes) { pending_ = std::move(bytes); }

  void terminate();

 private:
  void require_open() const;
  void guarded_step();
  const unsigned char* record_at(size_t step, const unsigned char* bytes);
  void feed(const unsigned char* record);
  void collect(unsigned char* record) const;
  void keep_rest(RecordsRun& r, const unsigned char* bytes, size_t n);

  const ChartInfo* chart_;
  RecordLayout inputs_, outputs_;
  size_t record_bytes_;  // of an input record
  Engine engine_;
  Block* block_ = nullptr;
  bool checks_;
  bool open_ = false;
  long carried_steps_ = 0;
  std::unique_ptr<BlockBytes> before_step_;  // the block as the step under way found it
  std::vector<unsigned char> pending_;
  std::vector<unsigned char> joined_;  // a record that begins in the pending bytes
};

}  // namespace sim
