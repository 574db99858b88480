/*
 * Runs one sim block for Python, a step at a time or over a buffer of records, and moves its state
 * in and out. Calls that work on the block take the host lock first and then go through
 * open_session, which refuses a terminated block. A step copies inputs into the block's buffers,
 * runs, and copies the outputs into a new dict. Input bytes that do not yet make a step are kept
 * in the session as pending and travel with the snapshots.
 */
#include "python/py_block.h"

#include <pybind11/stl.h>


#include "python/buffer_view.h"
#include "python/errors.h"
#include "python/host_lock.h"
#include "python/loaded_module.h"
#include "python/port_values.h"
#include "python/values.h"
#include "python/released_call.h"
#include "sim/block_state.h"
#include "sim/snapshot_file.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

const char* end_name(sim::RecordsEnd end) {
  switch (end) {
    case sim::RecordsEnd::complete: return "complete";
    case sim::RecordsEnd::stopped: return "stopped";
    default: return "interrupted";
  }
}

}  // namespace

PyBlock::PyBlock(const std::string& machine, double chart, bool checks, const std::string& path) {
  HostLock lock;
  try {
    session_ = std::make_unique<sim::BlockSession>(loaded_module(), machine, chart, path, checks);
  } catch (const sim::SimulationError& e) {
    // The block is not in a step yet, so -1 is given, which Python sees as None.
    throw StepStopped{e.what(), e.where, -1};
  }
  inputs_ = bind_ports(session_->chart().inputs);
  outputs_ = bind_ports(session_->chart().outputs);
}

PyBlock::~PyBlock() {
  HostLock lock;
  // Reset here and not left to the member's own destructor, which would run after the lock is
  // released.
  session_.reset();  // terminates the block when it is still open
}

// The caller must already hold the host lock, so that the block cannot be terminated between this
// check and its use.
sim::BlockSession& PyBlock::open_session() {
  if (!session_->open()) throw sim::BlockClosed("the block " + session_->block().path() + " is terminated");
  return *session_;
}

py::dict PyBlock::step(PyObject* const* args, size_t positional, PyObject* kwnames) {
  size_t named = kwnames ? static_cast<size_t>(PyTuple_GET_SIZE(kwnames)) : 0;
  // With the total right, a doubled or unknown name leaves some port without a value. For ports a
  // and b, step(1, a=2) passes this check, then input_value finds nothing for b and throws.
  if (positional + named != inputs_.size()) refuse_arguments(positional + named);
  HostLock lock;
  sim::BlockSession& s = open_session();
  for (size_t k = 0; k < inputs_.size(); ++k)
    write_port(inputs_[k], input_value(k, args, positional, kwnames), s.block().input(static_cast<int>(k)));
  try {
    s.step();
  } catch (const sim::SimulationError& e) {
    // The count is of the steps before this one: after 4 steps, the one that stopped is number 5.
    throw StepStopped{e.what(), e.where, s.steps() + 1};
  }
  py::dict out;
  // The block numbers its inputs from 0 but its outputs from 1, so outputs_[0] is read from
  // output(1).
  for (size_t k = 0; k < outputs_.size(); ++k)
    out[outputs_[k].name] = read_port(outputs_[k], s.block().output(static_cast<int>(k) + 1));
  return out;
}

// Returns a borrowed reference. With one positional value and the names (c, b), b is name 1 and
// its value is args[2].
PyObject* PyBlock::input_value(size_t port, PyObject* const* args, size_t positional, PyObject* kwnames) const {
  if (port < positional) return args[port];
  for (Py_ssize_t j = 0; kwnames && j < PyTuple_GET_SIZE(kwnames); ++j) {
    int same = PyObject_RichCompareBool(PyTuple_GET_ITEM(kwnames, j), inputs_[port].name.ptr(), Py_EQ);
    // A negative result means the comparison itself raised, and Python's error is already set.
    if (same < 0) throw py::error_already_set();
    if (same) return args[positional + static_cast<size_t>(j)];
  }
  throw py::type_error("no value for the input port '" + inputs_[port].name.cast<std::string>() + "'");
}

void PyBlock::refuse_arguments(size_t given) const {
  std::string names;
  for (const PortBinding& p : inputs_) names += (names.empty() ? "" : ", ") + p.name.cast<std::string>();
  throw py::type_error(session_->chart().name() + " takes " + std::to_string(inputs_.size()) + " inputs a step (" +
                       names + "), not " + std::to_string(given));
}

py::tuple PyBlock::run_records(const py::object& input, bool interruptible) {
  HostLock lock;
  sim::BlockSession& s = open_session();
  // The view keeps the input's memory in place while other Python threads run.
  BufferView in(input, PyBUF_C_CONTIGUOUS);
  if (!in.ok()) throw py::error_already_set();
  // Allocated at full size, with its pointer taken, before Python's lock is given back, since the
  // work may touch no Python object. A run may end early, so the step count is returned with the
  // array.
  py::array_t<uint8_t> out(static_cast<py::ssize_t>(s.steps_for(in.bytes()) * s.output_layout().bytes()));
  uint8_t* records = out.mutable_data();
  sim::RecordsRun r = released_call(interruptible, [&] { return s.run(in.data(), in.bytes(), records); });
  return py::make_tuple(out, r.steps, r.consumed, end_name(r.end), r.text, r.where);
}

py::dict PyBlock::state() {
  HostLock lock;
  sim::BlockSession& s = open_session();
  py::dict d;
  for (const sim::StateElement& e : sim::block_state(s.engine(), s.block()))
    d[py::str(e.key)] = e.value ? state_value_to_python(*e.value) : py::none();
  return d;
}

void PyBlock::set_state(const py::dict& d) {
  // The whole dict is converted before the block is touched, so a bad key or value leaves the
  // state as it was.
  std::vector<sim::StateElement> state;
  for (auto [key, value] : d) {
    if (!py::isinstance<py::str>(key)) throw py::type_error("a state's element names must be str");
    state.push_back({key.cast<std::string>(), std::nullopt});
    // None leaves the element without a value, the same form in which state() reports one.
    if (!value.is_none()) state.back().value = from_python(value);
  }
  HostLock lock;
  sim::BlockSession& s = open_session();
  sim::set_block_state(s.engine(), s.block(), state);
}

py::list PyBlock::state_layout() {
  HostLock lock;
  sim::BlockSession& s = open_session();
  std::vector<std::string> keys = sim::state_keys(s.engine(), s.block());
  py::list layout;
  // Key i names snapshot element i; the loop ends with the shorter list.
  for (size_t i = 0; i < keys.size() && i < s.chart().snapshot.size(); ++i) {
    const sim::SnapshotElement& e = s.chart().snapshot[i];
    layout.append(py::make_tuple(keys[i], dtype_of(sim::class_name(e.cls)), e.rows, e.cols, e.may_be_empty));
  }
  return layout;
}

void PyBlock::save_state(const std::string& path) {
  HostLock lock;
  sim::BlockSession& s = open_session();
  sim::save_snapshot_file(s.engine(), s.block(), path, s.pending());
}

void PyBlock::load_state(const std::string& path) {
  HostLock lock;
  sim::BlockSession& s = open_session();
  // The pending bytes are replaced only once the load has returned; if it throws, the old ones
  // stay.
  s.set_pending(sim::load_snapshot_file(s.engine(), s.block(), path));
}

py::bytes PyBlock::snapshot_bytes() {
  HostLock lock;
  sim::BlockSession& s = open_session();
  std::vector<unsigned char> file = sim::snapshot_file_bytes(s.engine(), s.block(), s.pending());
  return py::bytes(reinterpret_cast<const char*>(file.data()), file.size());
}

// Takes the bytes that snapshot_bytes gives, and likewise replaces both the state and the pending
// input.
void PyBlock::load_snapshot_bytes(const std::string& bytes) {
  HostLock lock;
  sim::BlockSession& s = open_session();
  s.set_pending(sim::load_snapshot_bytes(s.engine(), s.block(), {bytes.begin(), bytes.end()}, "a moved block's state"));
}

void PyBlock::terminate() {
  HostLock lock;
  // Terminating a closed block does nothing, so a second call is harmless.
  if (session_->open()) session_->terminate();
}

long PyBlock::steps() const {
  HostLock lock;
  // Does not ask for an open session, so the count can still be read after the block is
  // terminated.
  return session_->steps();
}

void PyBlock::set_steps(long steps) {
  HostLock lock;
  session_->set_carried_steps(steps);
}

py::bytes PyBlock::pending() const {
  HostLock lock;
  const auto& p = session_->pending();
  // A copy, so later steps do not change what Python holds.
  return py::bytes(reinterpret_cast<const char*>(p.data()), p.size());
}

void PyBlock::set_pending(const std::string& bytes) {
  HostLock lock;
  session_->set_pending({bytes.begin(), bytes.end()});
}

}  // namespace brimlow_python
