#include "sim/block_session.h"

#include <cstdio>
#include <cstring>

#include "sim/interrupt_scope.h"
#include "sim/runtime_checks.h"

namespace sim {

namespace {

const ChartInfo* known_chart(const std::string& machine, double chart) {
  const ChartInfo* info = find_chart(machine, chart);
  if (!info)
    throw std::invalid_argument("the module holds no chart " + chart_name(machine, chart) + "; its charts are " +
                                chart_list());
  return info;
}

}  // namespace

std::string default_block_path(const std::string& machine, double chart) {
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
}

void BlockSession::require_open() const {
  if (!open_) throw BlockClosed("the block " + block_->path() + " is terminated");
}

void BlockSession::step() {
  require_open();
  set_runtime_checks(checks_);
  engine_.step();
}

const unsigned char* BlockSession::record_at(size_t step, const unsigned char* bytes) {
  size_t p = pending_.size(), n = record_bytes_;
  if (step > 0 || p == 0) return bytes + step * n - p;
  joined_.assign(pending_.begin(), pending_.end());
  joined_.insert(joined_.end(), bytes, bytes + (n - p));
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
    if (stop_requested()) {
      r.end = RecordsEnd::interrupted;
      break;
    }
    feed(record_at(r.steps, bytes));
    try {
      engine_.step();
    } catch (const SimulationError& e) {
      r.end = stop_requested() ? RecordsEnd::interrupted : RecordsEnd::stopped;
      r.text = e.what();
      r.where = e.where;
      break;
    }
    collect(out + r.steps * out_bytes);
  }
  keep_rest(r, bytes, n);
  return r;
}

void BlockSession::keep_rest(RecordsRun& r, const unsigned char* bytes, size_t n) {
  size_t used = r.steps * record_bytes_, p = pending_.size();
  if (r.end == RecordsEnd::complete) {
    r.consumed = n;
    if (r.steps == 0) pending_.insert(pending_.end(), bytes, bytes + n);
    else pending_.assign(bytes + (used - p), bytes + n);
  } else if (r.steps > 0) {
    r.consumed = used - p;
    pending_.clear();
  }
}

void BlockSession::set_pending(std::vector<unsigned char> bytes) {
  if (bytes.size() >= record_bytes_)
    throw std::invalid_argument("pending input must be shorter than one input record of " +
                                std::to_string(record_bytes_) + " bytes, not " + std::to_string(bytes.size()));
  pending_ = std::move(bytes);
}

void BlockSession::terminate() {
  if (!open_) return;
  open_ = false;
  engine_.terminate();
}

}  // namespace sim
