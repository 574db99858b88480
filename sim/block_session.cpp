/*
 * Steps one chart block over input records held in memory. The constructor finds the chart, takes
 * the record layouts from it, adds the block to its own engine and starts it. run() then cuts
 * pending and new bytes into records, and for each one copies it into the input ports, steps, and
 * copies the outputs out. Bytes left over stay in pending_ for the next call, so a caller may
 * split its input anywhere.
 */
#include "sim/block_session.h"

#include <algorithm>
#include <cstring>

#include "sim/interrupt_request.h"
#include "sim/interrupts.h"
#include "sim/runtime_checks.h"

namespace sim {

namespace {

// The constructor calls this for its first member, so an unknown chart throws before the layouts
// are read or the engine is built.
const ChartInfo* known_chart(const std::string& machine, double chart) {
  const ChartInfo* info = find_chart(machine, chart);
  if (!info)
    throw std::invalid_argument("the module holds no chart " + chart_name(machine, chart) + "; its charts are " +
                                chart_list());
  return info;
}

}  // namespace

std::string default_block_path(const std::string& machine, double chart) {
  // Swaps the one space chart_name() puts after the machine: "Brimlow 6" becomes "Brimlow/Chart 6"
  // before the suffix is added.
  return chart_name(machine, chart).replace(machine.size(), 1, "/Chart ") + "/eML_blk_kernel";
}

BlockSession::BlockSession(Module& module, const std::string& machine, double chart, const std::string& path,
                           bool checks)
    : chart_(known_chart(machine, chart)),
      inputs_{chart_->inputs},
      outputs_{chart_->outputs},
      record_bytes_(inputs_.bytes()),
      engine_(module),
      checks_(checks) {
  block_ = &engine_.add_block(block_of(machine, chart, path.empty() ? default_block_path(machine, chart) : path));
  set_runtime_checks(checks_);
  open_ = true;  // a failed start still leaves the block to terminate
  engine_.start();
  before_step_ = std::make_unique<BlockBytes>(*block_);
}

void BlockSession::require_open() const {
  if (!open_) throw BlockClosed("the block " + block_->path() + " is terminated");
}

// A step that stops puts the block back as it found it.
void BlockSession::guarded_step() {
  before_step_->take();
  try {
    StepRunning running;
    engine_.step();
  } catch (const SimulationError&) {
    before_step_->put_back();
    throw;
  }
}

void BlockSession::step() {
  require_open();
  // The switch is not held by the block, so it is set on each call in case another session ran
  // with a different choice.
  set_runtime_checks(checks_);
  guarded_step();
}

// Record `step` of the pending bytes followed by `bytes`.
const unsigned char* BlockSession::record_at(size_t step, const unsigned char* bytes) {
  // With 5 bytes pending and 8-byte records, step 0 spans 0 to 8 and is joined from 5 pending and
  // 3 new bytes; step 1 begins at 8, which is bytes + 3. Only the record across the seam is
  // copied; the others are used in place.
  size_t p = pending_.size(), begin = step * record_bytes_, end = begin + record_bytes_;
  if (begin >= p) return bytes + (begin - p);
  if (end <= p) return pending_.data() + begin;
  joined_.assign(pending_.begin() + static_cast<long>(begin), pending_.end());
  joined_.insert(joined_.end(), bytes, bytes + (end - p));
  return joined_.data();
}

void BlockSession::feed(const unsigned char* record) {
  for (size_t k = 0; k < inputs_.ports.size(); ++k) {
    size_t n = inputs_.ports[k].bytes();
    std::memcpy(block_->input(static_cast<int>(k)), record, n);
    record += n;
  }
}

void BlockSession::collect(unsigned char* record) const {
  for (size_t k = 0; k < outputs_.ports.size(); ++k) {
    size_t n = outputs_.ports[k].bytes();
    // Record port k is the block's output k + 1, while inputs count from 0 on both sides.
    std::memcpy(record, block_->output(static_cast<int>(k) + 1), n);
    record += n;
  }
}

RecordsRun BlockSession::run(const unsigned char* bytes, size_t n, unsigned char* out) {
  require_open();
  set_runtime_checks(checks_);
  RecordsRun r;
  const size_t steps = steps_for(n), out_bytes = outputs_.bytes();
  for (; r.steps < steps; ++r.steps) {
    if (interrupt_requested()) {
      r.end = RecordsEnd::interrupted;
      break;
    }
    feed(record_at(r.steps, bytes));
    try {
      guarded_step();
    } catch (const SimulationError& e) {
      // A step cut short by the user's interrupt also arrives as a SimulationError; the request
      // flag tells it from a stop of the chart's own.
      r.end = interrupt_requested() ? RecordsEnd::interrupted : RecordsEnd::stopped;
      r.text = e.what();
      r.where = e.where;
      break;
    }
    // Written only after a step succeeds, so `out` holds exactly r.steps records without gaps.
    collect(out + r.steps * out_bytes);
  }
  keep_rest(r, bytes, n);
  return r;
}

// The pending bytes after the steps done: the rest of the input when every
// whole record stepped; else only what remains of the pending bytes.
void BlockSession::keep_rest(RecordsRun& r, const unsigned char* bytes, size_t n) {
  // With 5 bytes pending, 8-byte records and 20 new bytes, three steps use 24 of 25 bytes:
  // consumed is 20 and the last byte stays pending. Had the second step stopped, 8 bytes were
  // used, 5 of them pending, so consumed is 3 and nothing stays pending.
  size_t used = r.steps * record_bytes_, p = pending_.size();
  std::vector<unsigned char> rest(pending_.begin() + static_cast<long>(std::min(used, p)), pending_.end());
  if (r.end == RecordsEnd::complete) {
    r.consumed = n;
    rest.insert(rest.end(), bytes + (used > p ? used - p : 0), bytes + n);
  } else {
    r.consumed = used > p ? used - p : 0;
  }
  pending_ = std::move(rest);
}

void BlockSession::terminate() {
  if (!open_) return;
  // Cleared first, so that a second call does nothing even when the engine's terminate throws.
  open_ = false;
  engine_.terminate();
}

}  // namespace sim
