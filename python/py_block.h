// The block behind brimlow._brimlow.BlockCore: a sim::BlockSession held
// under the host lock, with its ports bound for Python.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

#include "python/ports.h"
#include "sim/block_session.h"

namespace brimlow_python {

class PyBlock {
 public:
  PyBlock(const std::string& machine, double chart, bool checks, const std::string& path);
  ~PyBlock();
  PyBlock(const PyBlock&) = delete;
  PyBlock& operator=(const PyBlock&) = delete;

  // One step: the inputs by position, then by name (`kwnames`, their values
  // after the positional ones); the outputs as a dict by port name.
  pybind11::dict step(PyObject* const* args, size_t positional, PyObject* kwnames);
  // (output records, steps done, bytes consumed, how it ended, text, block path)
  pybind11::tuple run_records(const pybind11::object& input, bool interruptible);

  pybind11::dict state();
  void set_state(const pybind11::dict& state);
  // [(name, dtype, rows, cols, may be empty), ...] in layout order.
  pybind11::list state_layout();
  // Snapshot files with the pending input, and the same file's bytes.
  void save_state(const std::string& path);
  void load_state(const std::string& path);
  pybind11::bytes snapshot_bytes();
  void load_snapshot_bytes(const std::string& bytes);
  void terminate();

  std::string machine() const { return session_->chart().machine; }
  int chart() const { return session_->chart().chart; }
  std::string path() const { return session_->block().path(); }
  bool checks() const { return session_->checks(); }
  bool closed() const { return !session_->open(); }
  long steps() const;
  void set_steps(long steps);
  pybind11::bytes pending() const;
  void set_pending(const std::string& bytes);
  pybind11::list inputs() const { return port_list(session_->chart().inputs); }
  pybind11::list outputs() const { return port_list(session_->chart().outputs); }

 private:
  sim::BlockSession& open_session();
  PyObject* input_value(size_t port, PyObject* const* args, size_t positional, PyObject* kwnames) const;
  [[noreturn]] void refuse_arguments(size_t given) const;

  std::unique_ptr<sim::BlockSession> session_;
  std::vector<PortBinding> inputs_, outputs_;
};

}  // namespace brimlow_python
