// The simulation engine: builds blocks from a model description and drives
// them through the module's block road in the host's order.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/block/block_record.h"
#include "host/mex/mex_call.h"
#include "owned_array.h"
#include "sim/module.h"

namespace sim {

struct BlockDesc {
  std::string path;  // "Model/Subsystem/Chart"
  std::string machine;
  double chart = 0;
  std::vector<host::PortSpec> inputs, outputs;  // outputs[0] is output port 0, which no chart uses
  double sample_time = -1;
  host::BlockSettings settings;
};

// A block of the chart with the ports the chart's definition gives it; a
// chart the module does not hold gets no ports, so that its start shows
// the module's own answer.
BlockDesc block_of(const std::string& machine, double chart, const std::string& path,
                   host::BlockSettings settings = {});

// A block method or command that ended with an error: the block's error
// status or the MATLAB error text, as it stands.
struct SimulationError : std::runtime_error {
  SimulationError(std::string where_, const std::string& text)
      : std::runtime_error(text), where(std::move(where_)) {}
  std::string where;  // the block's path, or the command
};

class Block;

// One call of the host into the module, as a call observer sees it.
struct CallEvent {
  const Block* block;  // null for a command-road call
  int flag;            // the block method; 0 for a command
  std::chrono::nanoseconds duration;
  const std::string* error;  // null when the call succeeded
};
using CallObserver = std::function<void(const CallEvent&)>;

class Block {
 public:
  SimStruct* record() const { return S_; }
  const std::string& path() const { return S_->path; }
  // The bytes the input port reads at a step: its own buffer, or where a
  // connection or a source has it read in place (valid until the next step
  // reads its sources).
  const void* input(int port) const { return host::input_signal(S_, port); }
  // The input port's own buffer, written before a step by a caller that
  // feeds the port itself. A port that reads in place has none to write:
  // asking for it is a logic_error.
  void* input(int port) {
    void* own = S_->input_signals.at(static_cast<size_t>(port)).data();
    if (host::input_signal(S_, port) != own) [[unlikely]] refuse_input_buffer(port);
    return own;
  }
  // The output port's buffer, read after a step.
  const void* output(int port) const { return S_->output_signals.at(static_cast<size_t>(port)).data(); }
  size_t input_bytes(int port) const { return S_->input_signals.at(static_cast<size_t>(port)).size(); }
  size_t output_bytes(int port) const { return S_->output_signals.at(static_cast<size_t>(port)).size(); }
  int inputs() const { return static_cast<int>(S_->inputs.size()); }
  int outputs() const { return static_cast<int>(S_->outputs.size()); }

 private:
  friend class Engine;
  // An input port fed from the output port of a block that steps at or
  // after it, copied before each step so that it reads the previous step's
  // output.
  struct Feed {
    void* to;
    const void* from;
    size_t bytes;
  };
  explicit Block(SimStruct* S);
  [[noreturn]] void refuse_input_buffer(int port) const;
  // Before its step: the fed input ports take the outputs they read.
  void take_feeds() const {
    for (const Feed& f : feeds_) std::memcpy(f.to, f.from, f.bytes);
  }
  SimStruct* S_;
  std::vector<Feed> feeds_;
#ifndef NDEBUG
  std::vector<unsigned char> inputs_before_;  // what its input ports read, before its step
#endif
  // The record and the call's arguments belong to the block, so a block
  // that cannot be made leaves nothing behind.
  struct RecordHolder {
    SimStruct* S;
    ~RecordHolder() { host::destroy_block(S); }
  } holder_;
  host::OwnedArray flag_;   // prhs[3], reused for every call
  int flag_value_ = 0;      // what flag_ holds
  host::OwnedArray empty_;  // prhs[0..2]
  const mxArray* prhs_[4];  // the call's arguments: empty_ three times, then flag_
  mxArray* plhs_[1];        // the block record, as every call of the block carries it
  bool started_ = false;
};

class Engine {
 public:
  explicit Engine(Module& module);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Block& add_block(const BlockDesc& desc);
  // Has an input port read an output port: in place when the output's block
  // steps first, else a copy before the receiving block steps.
  void connect(Block& from, int output_port, Block& to, int input_port);

  // Set work widths, start and initialise conditions of every block.
  void start();
  // The same in two parts, for a host that starts its blocks before it
  // initialises them: set work widths and start, then initialise conditions.
  void start_blocks();
  void initialise();
  // One output step of every block, in the order they were added. Inline,
  // so that a run's step loop reaches the module with no call of its own.
  __attribute__((always_inline)) inline void step();
  // The steps done, and the time: steps times the step size.
  long steps() const { return steps_; }
  double time() const { return time_; }
  void set_step_size(double h) {
    step_size_ = h;
    time_ = static_cast<double>(steps_) * step_size_;
  }
  // Terminate of every started block; safe to call more than once.
  void terminate();

  // One block method by its flag, the error status checked after it.
  inline void call(Block& block, int flag);

  // The block's snapshot (owned by the caller), and a restore from one (borrowed).
  mxArray* get_sim_state(Block& block);
  void set_sim_state(Block& block, const mxArray* state);

  const std::vector<std::unique_ptr<Block>>& blocks() const { return blocks_; }
  Module& module() { return module_; }

  // Sees every block method call; a null observer costs nothing.
  void observe_calls(CallObserver observer) { call_observer_ = std::move(observer); }

 private:
  // One call into the module: null when it succeeded, else the MATLAB
  // error or the block's error status, valid until the next call.
  __attribute__((always_inline)) inline const char* call_module(Block& block, int flag);
  // The same, timed and shown to the call observer.
  __attribute__((noinline)) const char* call_observed(Block& block, int flag);
  static void set_flag(Block& block, int flag);
  [[noreturn]] static void fail(const Block& block, const char* failure);

  // A step with a call observer attached, or in the test builds, where a
  // step that writes its inputs is a host fault: each block through call().
  __attribute__((noinline)) void step_in_full();
  void step_block(Block& block);
  size_t position(const Block& block) const;

  Module& module_;
  std::vector<std::unique_ptr<Block>> blocks_;
  long steps_ = 0;
  double step_size_ = 1;
  double time_ = 0;  // steps_ times step_size_, kept beside them for each call
  CallObserver call_observer_;
};

// Inline, so that a caller's block method costs one call into the module.
inline const char* Engine::call_module(Block& block, int flag) {
  SimStruct* S = block.S_;
  S->tables.time = time();
  S->has_error = false;  // the status text stays until a method sets another
  if (block.flag_value_ != flag) [[unlikely]] set_flag(block, flag);
  if (!host::call_mex_function(module_.entry(), -1, block.plhs_, 4, block.prhs_).ok) [[unlikely]]
    return host::last_error().c_str();
  return S->has_error ? S->error_status.c_str() : nullptr;
}

inline void Engine::call(Block& block, int flag) {
  const char* failure = call_observer_ ? call_observed(block, flag) : call_module(block, flag);
  if (failure) [[unlikely]] fail(block, failure);
}

// Without a call observer, which no block method can attach, the observer
// is tested once for the whole step rather than at each block.
inline void Engine::step() {
#ifdef NDEBUG
  if (!call_observer_) [[likely]] {
    for (const std::unique_ptr<Block>& owned : blocks_) {
      Block& b = *owned;
      b.take_feeds();
      if (const char* failure = call_module(b, SS_METHOD_OUTPUTS)) [[unlikely]] fail(b, failure);
    }
  } else {
    step_in_full();
  }
#else
  step_in_full();
#endif
  ++steps_;
  time_ = static_cast<double>(steps_) * step_size_;
}

// A command-road call: the answer in plhs[0] (owned by the caller, may be
// null); a MATLAB error becomes a SimulationError.
mxArray* command(Module& module, const std::vector<const mxArray*>& args);

}  // namespace sim
