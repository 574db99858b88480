/*
 * Creates block records, wires their ports and calls the module's entry for each block method. A
 * run sets work widths, starts, initialises conditions, steps and terminates, in that order, and
 * each pass visits the blocks in the order they were added. That order also decides whether a
 * connection may be read in place or has to be copied. A method that fails leaves call() as a
 * SimulationError, while a wrong port or connection raises a standard logic error.
 */
#include "sim/engine.h"

#include <cstring>
#include <utility>

#include "host/arrays/host_inspect.h"
#include "host/mex/matlab_error.h"
#include "sim/chart_catalog.h"

namespace sim {

namespace {

// A value the engine makes outside the module's calls: the host's failure to
// make it (out of memory) is an error of the block it is for.
template <class Make>
auto made_for(const std::string& path, const char* what, Make make) {
  try {
    return make();
  } catch (const host::MatlabError& e) {
    throw SimulationError(path, std::string("cannot make ") + what + " of block " + path + ": " + e.text);
  }
}

}  // namespace

BlockDesc block_of(const std::string& machine, double chart, const std::string& path, host::BlockSettings settings) {
  BlockDesc desc{path, machine, chart, {}, {}, -1, std::move(settings)};
  if (const ChartInfo* info = find_chart(machine, chart)) {
    for (const PortInfo& p : info->inputs) desc.inputs.push_back({p.type, p.width, true});
    // Takes port 0, so that the chart's first output lies at port 1.
    desc.outputs.push_back({SS_DOUBLE, 1, true});
    for (const PortInfo& p : info->outputs) desc.outputs.push_back({p.type, p.width, true});
  }
  return desc;
}

// Members are built in the order they are declared: holder_ comes before the arrays, so that the
// record is destroyed when one of them cannot be made, and prhs_ comes after the arrays whose
// pointers it takes.
Block::Block(SimStruct* S)
    : S_(S),
      holder_{S},
      flag_(mxCreateDoubleScalar(0)),
      empty_(mxCreateDoubleMatrix_730(0, 0, mxREAL)),
      prhs_{empty_.get(), empty_.get(), empty_.get(), flag_.get()},
      plhs_{reinterpret_cast<mxArray*>(S)} {
#ifndef NDEBUG
  size_t bytes = 0;
  for (int p = 0; p < inputs(); ++p) bytes += input_bytes(p);
  inputs_before_.resize(bytes);
#endif
}

void Block::refuse_input_buffer(int port) const {
  throw std::logic_error("input port " + std::to_string(port) + " of block " + path() +
                         " reads in place what a connection or a source gives it; it has no buffer to write");
}

#ifndef NDEBUG
namespace {

// What the block's input ports read, one after another.
void copy_inputs(const Block& block, unsigned char* into) {
  for (int p = 0; p < block.inputs(); ++p) {
    std::memcpy(into, block.input(p), block.input_bytes(p));
    into += block.input_bytes(p);
  }
}

bool inputs_equal(const Block& block, const unsigned char* copy) {
  for (int p = 0; p < block.inputs(); ++p) {
    if (std::memcmp(copy, block.input(p), block.input_bytes(p)) != 0) return false;
    copy += block.input_bytes(p);
  }
  return true;
}

}  // namespace
#endif

// An output step. A block reads its inputs where they lie, in another
// block's output or a source's record, so in the test builds a step that
// writes them is a host fault.
void Engine::step_block(Block& b) {
  // Done before the inputs are copied, or the feeds themselves would look like writes by the step.
  b.take_feeds();
#ifndef NDEBUG
  copy_inputs(b, b.inputs_before_.data());
  call(b, SS_METHOD_OUTPUTS);
  if (!inputs_equal(b, b.inputs_before_.data()))
    host_fault("the output step of block %s wrote the signals of its input ports, which it only reads", b.path().c_str());
#else
  call(b, SS_METHOD_OUTPUTS);
#endif
}

Engine::Engine(Module& module) : module_(module) {}

Engine::~Engine() {
  try {
    terminate();
  } catch (const SimulationError&) {
    // An error at terminate has no one left to tell in a destructor.
  }
}

Block& Engine::add_block(const BlockDesc& desc) {
  SimStruct* S = host::create_block(desc.path, desc.machine, desc.chart, desc.inputs, desc.outputs, desc.settings,
                                    desc.sample_time);
  // Held by pointer, so that references given out stay valid while blocks_ grows.
  blocks_.push_back(made_for(desc.path, "the call values", [&] { return std::unique_ptr<Block>(new Block(S)); }));
  return *blocks_.back();
}

size_t Engine::position(const Block& block) const {
  for (size_t i = 0; i < blocks_.size(); ++i)
    if (blocks_[i].get() == &block) return i;
  throw std::invalid_argument("block " + block.path() + " is not one of the engine's");
}

void Engine::connect(Block& from, int output_port, Block& to, int input_port) {
  size_t bytes = to.input_bytes(input_port);
  if (from.output_bytes(output_port) != bytes)
    throw std::invalid_argument("cannot connect " + from.path() + " to " + to.path() + ": the port sizes differ");
  const host::PortSpec& out = from.S_->outputs.at(static_cast<size_t>(output_port));
  // An earlier block's buffer already holds this step's output when the later one reads it. If the
  // host cannot point the port there, the copy below serves instead and still carries this step's
  // output.
  if (position(from) < position(to) && host::can_point_input(to.S_, input_port, out.type, out.width))
    return host::point_input(to.S_, input_port, from.output(output_port), out.type, out.width);
  // input() throws here when the port already reads in place. The feed keeps bare pointers, so
  // both buffers must stay where they are.
  to.feeds_.push_back({to.input(input_port), from.output(output_port), bytes});
}

// Array and flag_value_ must change together: call_module compares only flag_value_ and skips this
// call while the flag stays the same, as it does when a block is stepped repeatedly.
__attribute__((noinline, cold)) void Engine::set_flag(Block& block, int flag) {
  *mxGetPr(block.flag_.get()) = flag;
  block.flag_value_ = flag;
}

__attribute__((noinline, cold)) void Engine::fail(const Block& block, const char* failure) {
  throw SimulationError(block.path(), failure);
}

const char* Engine::call_observed(Block& block, int flag) {
  auto began = std::chrono::steady_clock::now();
  const char* failure = call_module(block, flag);
  std::string text = failure ? failure : "";
  // The duration is taken before the observer runs, so its own work is not counted.
  call_observer_({&block, flag, std::chrono::steady_clock::now() - began, text.empty() ? nullptr : &text});
  return failure;
}

void Engine::start() {
  start_blocks();
  initialise();
}

void Engine::start_blocks() {
  // Every block has set its work widths before the first one starts.
  for (auto& b : blocks_) call(*b, SS_METHOD_SET_WORK_WIDTHS);
  for (auto& b : blocks_) {
    b->started_ = true;  // a failed start still leaves something to terminate
    call(*b, SS_METHOD_START);
  }
}

void Engine::initialise() {
  for (auto& b : blocks_) call(*b, SS_METHOD_INITIALIZE_CONDITIONS);
}

// A block that fails throws from here: the blocks after it do not step, and step() does not count
// the step.
void Engine::step_in_full() {
  for (auto& b : blocks_) step_block(*b);
}

void Engine::terminate() {
  std::string first_error, where;
  for (auto& b : blocks_) {
    if (!b->started_) continue;
    // Cleared before the call, so that a block whose terminate fails is not terminated again.
    b->started_ = false;
    try {
      call(*b, SS_METHOD_TERMINATE);
    } catch (const SimulationError& e) {
      // The remaining blocks are still terminated; the first error is thrown after the loop.
      if (first_error.empty()) {
        first_error = e.what();
        where = e.where;
      }
    }
  }
  if (!first_error.empty()) throw SimulationError(where, first_error);
}

mxArray* Engine::get_sim_state(Block& block) {
  call(block, SS_METHOD_GET_SIM_STATE);
  mxArray* state = block.S_->sim_state;
  // Without this the next set_sim_state would destroy the caller's array.
  block.S_->sim_state = nullptr;
  return state;
}

void Engine::set_sim_state(Block& block, const mxArray* state) {
  // The record is set to null first, so that a failed duplication below does not leave it pointing
  // at a destroyed array.
  mxDestroyArray(std::exchange(block.S_->sim_state, nullptr));
  block.S_->sim_state = made_for(block.path(), "the state given", [&] { return mxDuplicateArray(state); });
  try {
    call(block, SS_METHOD_SET_SIM_STATE);
  } catch (...) {
    // The duplicate belongs to this method and is destroyed whether the restore succeeds or
    // throws.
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
    // An answer made before the error is dropped; plhs[0] is still null if there was none.
    mxDestroyArray(plhs[0]);
    throw SimulationError("command", outcome.error());
  }
  return plhs[0];
}

}  // namespace sim
