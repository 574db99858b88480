#include "sim/engine.h"

#include <cstring>

#include "host/mex/mex_call.h"

namespace sim {

Block::Block(SimStruct* S) : S_(S) {
  flag_ = mxCreateDoubleScalar(0);
  empty_ = mxCreateDoubleMatrix_730(0, 0, mxREAL);
}

Engine::Engine(Module& module) : module_(module) {}

Engine::~Engine() {
  try {
    terminate();
  } catch (const SimulationError&) {
    // An error at terminate has no one left to tell in a destructor.
  }
  for (auto& b : blocks_) {
    mxDestroyArray(b->flag_);
    mxDestroyArray(b->empty_);
    host::destroy_block(b->S_);
  }
}

Block& Engine::add_block(const BlockDesc& desc) {
  SimStruct* S = host::create_block(desc.path, desc.machine, desc.chart, desc.inputs, desc.outputs, desc.settings,
                                    desc.sample_time);
  blocks_.push_back(std::unique_ptr<Block>(new Block(S)));
  return *blocks_.back();
}

void Engine::connect(Block& from, int output_port, Block& to, int input_port) {
  if (from.output_bytes(output_port) != to.input_bytes(input_port))
    throw std::invalid_argument("cannot connect " + from.path() + " to " + to.path() + ": the port sizes differ");
  links_.push_back({&from, output_port, &to, input_port});
}

void Engine::call(Block& block, int flag) {
  SimStruct* S = block.S_;
  S->time = time_;
  if (S->has_error) ssSetErrorStatus(S, nullptr);
  if (block.flag_value_ != flag) {
    *mxGetPr(block.flag_) = flag;
    block.flag_value_ = flag;
  }
  mxArray* plhs[1] = {reinterpret_cast<mxArray*>(S)};
  const mxArray* prhs[4] = {block.empty_, block.empty_, block.empty_, block.flag_};
  host::MexOutcome outcome = host::call_mex_function(module_.entry(), -1, plhs, 4, prhs);
  if (!outcome.ok) throw SimulationError(S->path, outcome.error);
  if (const char* status = ssGetErrorStatus(S)) throw SimulationError(S->path, status);
}

void Engine::start() {
  for (auto& b : blocks_) call(*b, 111);
  for (auto& b : blocks_) {
    b->started_ = true;  // a failed start still leaves something to terminate
    call(*b, 117);
  }
  for (auto& b : blocks_) call(*b, 102);
}

void Engine::step() {
  for (auto& b : blocks_) {
    for (const Link& l : links_) {
      if (l.to == b.get()) std::memcpy(l.to->input(l.input_port), l.from->output(l.output_port), l.to->input_bytes(l.input_port));
    }
    call(*b, 104);
  }
  time_ += step_size_;
}

void Engine::terminate() {
  std::string first_error, where;
  for (auto& b : blocks_) {
    if (!b->started_) continue;
    b->started_ = false;
    try {
      call(*b, 107);
    } catch (const SimulationError& e) {
      if (first_error.empty()) {
        first_error = e.what();
        where = e.where;
      }
    }
  }
  if (!first_error.empty()) throw SimulationError(where, first_error);
}

mxArray* Engine::get_sim_state(Block& block) {
  call(block, 144);
  mxArray* state = block.S_->sim_state;
  block.S_->sim_state = nullptr;
  return state;
}

void Engine::set_sim_state(Block& block, const mxArray* state) {
  mxDestroyArray(block.S_->sim_state);
  block.S_->sim_state = mxDuplicateArray(state);
  try {
    call(block, 145);
  } catch (...) {
    mxDestroyArray(block.S_->sim_state);
    block.S_->sim_state = nullptr;
    throw;
  }
  mxDestroyArray(block.S_->sim_state);
  block.S_->sim_state = nullptr;
}

mxArray* command(Module& module, const std::vector<const mxArray*>& args) {
  mxArray* plhs[1] = {nullptr};
  std::vector<const mxArray*> prhs(args);
  host::MexOutcome outcome =
      host::call_mex_function(module.entry(), 1, plhs, static_cast<int>(prhs.size()), prhs.data());
  if (!outcome.ok) {
    mxDestroyArray(plhs[0]);
    throw SimulationError("command", outcome.error);
  }
  return plhs[0];
}

}  // namespace sim
