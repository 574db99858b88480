#include "python/block_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstring>
#include <memory>
#include <optional>

#include "python/errors.h"
#include "python/host_lock.h"
#include "python/loaded_module.h"
#include "python/ports.h"
#include "python/values.h"
#include "sim/block_session.h"
#include "sim/block_state.h"
#include "sim/interrupt_scope.h"
#include "sim/snapshot_file.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

// A view of a Python object's bytes through the buffer protocol, held for its life.
class BufferView {
 public:
  BufferView(py::handle h, int flags) { ok_ = PyObject_GetBuffer(h.ptr(), &view_, flags) == 0; }
  ~BufferView() {
    if (ok_) PyBuffer_Release(&view_);
  }
  BufferView(const BufferView&) = delete;
  BufferView& operator=(const BufferView&) = delete;
  bool ok() const { return ok_; }
  const Py_buffer& operator*() const { return view_; }

 private:
  Py_buffer view_{};
  bool ok_ = false;
};

bool native_format(const char* format, char element) {
  if (!format) return element == 'B';
  if (*format == '@' || *format == '=' || *format == '<') ++format;
  return format[0] == element && format[1] == '\0';
}

std::string dtype_text(const py::dtype& d) { return py::str(static_cast<const py::handle&>(d)); }

const char* end_name(sim::RecordsEnd end) {
  switch (end) {
    case sim::RecordsEnd::complete: return "complete";
    case sim::RecordsEnd::stopped: return "stopped";
    default: return "interrupted";
  }
}

}  // namespace

class PyBlock {
 public:
  PyBlock(const std::string& machine, double chart, bool checks, const std::string& path) {
    HostLock lock;
    try {
      session_ = std::make_unique<sim::BlockSession>(loaded_module(), machine, chart, path, checks);
    } catch (const sim::SimulationError& e) {
      throw StepStopped{e.what(), e.where, -1};
    }
    inputs_ = bind_ports(session_->chart().inputs);
    outputs_ = bind_ports(session_->chart().outputs);
  }

  ~PyBlock() {
    HostLock lock;
    session_.reset();  // terminates the block when it is still open
  }

  py::dict step(const py::args& args, const py::kwargs& kwargs) {
    HostLock lock;
    sim::BlockSession& s = open_session();
    if (args.size() + kwargs.size() != inputs_.size()) refuse_arguments(args.size() + kwargs.size());
    for (size_t k = 0; k < inputs_.size(); ++k) {
      py::handle v = k < args.size() ? py::handle(args[k]) : kwargs_value(kwargs, inputs_[k]);
      write_input(inputs_[k], v, s.block().input(static_cast<int>(k)));
    }
    try {
      s.step();
    } catch (const sim::SimulationError& e) {
      throw StepStopped{e.what(), e.where, s.steps() + 1};
    }
    py::dict out;
    for (size_t k = 0; k < outputs_.size(); ++k) out[outputs_[k].name] = read_output(outputs_[k], static_cast<int>(k) + 1);
    return out;
  }

  // (output records, steps done, bytes consumed, how it ended, text, block path)
  py::tuple run_records(const py::object& input, bool interruptible) {
    HostLock lock;
    sim::BlockSession& s = open_session();
    BufferView in(input, PyBUF_C_CONTIGUOUS);
    if (!in.ok()) throw py::error_already_set();
    const auto* bytes = static_cast<const unsigned char*>((*in).buf);
    size_t n = static_cast<size_t>((*in).len);
    py::array_t<uint8_t> out(static_cast<py::ssize_t>(s.steps_for(n) * s.output_layout().bytes()));
    uint8_t* records = out.mutable_data();
    sim::RecordsRun r;
    {
      py::gil_scoped_release running;
      std::optional<sim::InterruptScope> interrupts;
      if (interruptible) interrupts.emplace();
      r = s.run(bytes, n, records);
    }
    return py::make_tuple(out, r.steps, r.consumed, end_name(r.end), r.text, r.where);
  }

  py::dict state() {
    HostLock lock;
    sim::BlockSession& s = open_session();
    py::dict d;
    for (const sim::StateElement& e : sim::block_state(s.engine(), s.block()))
      d[py::str(e.key)] = e.value ? state_value_to_python(*e.value) : py::none();
    return d;
  }

  void set_state(const py::dict& d) {
    std::vector<sim::StateElement> state;
    for (auto [key, value] : d) {
      if (!py::isinstance<py::str>(key)) throw py::type_error("a state's element names must be str");
      state.push_back({key.cast<std::string>(), std::nullopt});
      if (!value.is_none()) state.back().value = from_python(value);
    }
    HostLock lock;
    sim::BlockSession& s = open_session();
    sim::set_block_state(s.engine(), s.block(), state);
  }

  // [(name, dtype or None for a text, rows, cols, may be empty), ...] in layout order.
  py::list state_layout() {
    HostLock lock;
    sim::BlockSession& s = open_session();
    std::vector<std::string> keys = sim::state_keys(s.engine(), s.block());
    py::list layout;
    for (size_t i = 0; i < keys.size() && i < s.chart().snapshot.size(); ++i) {
      const sim::SnapshotElement& e = s.chart().snapshot[i];
      layout.append(py::make_tuple(keys[i], dtype_of(sim::class_name(e.cls)), e.rows, e.cols, e.may_be_empty));
    }
    return layout;
  }

  void save_state(const std::string& path) {
    HostLock lock;
    sim::BlockSession& s = open_session();
    if (!s.pending().empty())
      throw sim::SnapshotFileError(path + ": the block holds " + std::to_string(s.pending().size()) +
                                   " input bytes that do not fill a step, which a snapshot file cannot hold; "
                                   "give the rest of the record first, or move the block by pickling it");
    sim::save_snapshot_file(s.engine(), s.block(), path);
  }

  void load_state(const std::string& path) {
    HostLock lock;
    sim::BlockSession& s = open_session();
    sim::load_snapshot_file(s.engine(), s.block(), path);
  }

  void terminate() {
    HostLock lock;
    if (session_ && session_->open()) session_->terminate();
  }

  std::string machine() const { return session_->chart().machine; }
  int chart() const { return session_->chart().chart; }
  std::string path() const { return session_->block().path(); }
  bool checks() const { return session_->checks(); }
  bool closed() const { return !session_->open(); }
  long steps() const {
    HostLock lock;
    return session_->steps();
  }
  void set_steps(long steps) {
    HostLock lock;
    session_->set_carried_steps(steps);
  }
  py::bytes pending() const {
    HostLock lock;
    const auto& p = session_->pending();
    return py::bytes(reinterpret_cast<const char*>(p.data()), p.size());
  }
  void set_pending(const std::string& bytes) {
    HostLock lock;
    session_->set_pending({bytes.begin(), bytes.end()});
  }
  py::list inputs() const { return port_list(session_->chart().inputs); }
  py::list outputs() const { return port_list(session_->chart().outputs); }

 private:
  sim::BlockSession& open_session() {
    if (!session_->open()) throw sim::BlockClosed("the block " + session_->block().path() + " is terminated");
    return *session_;
  }

  [[noreturn]] void refuse_arguments(size_t given) const {
    std::string names;
    for (const PortBinding& p : inputs_) names += (names.empty() ? "" : ", ") + p.name.cast<std::string>();
    throw py::type_error(session_->chart().name() + " takes " + std::to_string(inputs_.size()) +
                         " inputs a step (" + names + "), not " + std::to_string(given));
  }

  static py::handle kwargs_value(const py::kwargs& kwargs, const PortBinding& port) {
    if (!kwargs.contains(port.name)) throw py::type_error("no value for the input port '" + port.name.cast<std::string>() + "'");
    return kwargs[port.name];
  }

  void write_input(const PortBinding& port, py::handle v, void* buffer) const;
  py::object read_output(const PortBinding& port, int index) const;

  std::unique_ptr<sim::BlockSession> session_;
  std::vector<PortBinding> inputs_, outputs_;
};

void PyBlock::write_input(const PortBinding& port, py::handle v, void* buffer) const {
  if (port.scalar_double && (PyFloat_Check(v.ptr()) || PyLong_Check(v.ptr()))) {
    double d = PyFloat_AsDouble(v.ptr());
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    std::memcpy(buffer, &d, sizeof d);
    return;
  }
  BufferView view(v, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT);
  if (!view.ok()) PyErr_Clear();
  if (view.ok() && native_format((*view).format, port.format) &&
      static_cast<size_t>((*view).len) == port.bytes) {
    std::memcpy(buffer, (*view).buf, port.bytes);
    return;
  }
  py::module_ np = py::module_::import("numpy");
  py::array a = np.attr("asarray")(v);
  std::string name = port.name.cast<std::string>();
  if (!np.attr("can_cast")(a.dtype(), port.dtype, "safe").cast<bool>())
    throw py::type_error("the input port '" + name + "' takes " + dtype_text(port.dtype) + " values, not " +
                         dtype_text(a.dtype()));
  if (a.size() != port.width)
    throw py::value_error("the input port '" + name + "' takes " + std::to_string(port.width) +
                          " values a step, not " + std::to_string(a.size()));
  py::array c = np.attr("ascontiguousarray")(a, port.dtype);
  std::memcpy(buffer, c.data(), port.bytes);
}

py::object PyBlock::read_output(const PortBinding& port, int index) const {
  const void* data = session_->block().output(index);
  if (port.scalar_double) {
    double d;
    std::memcpy(&d, data, sizeof d);
    return py::float_(d);
  }
  py::array a(port.dtype, {static_cast<py::ssize_t>(port.width)}, {});
  std::memcpy(a.mutable_data(), data, port.bytes);
  return a;
}

void bind_block(py::module_& m) {
  py::class_<PyBlock>(m, "BlockCore")
      .def(py::init<const std::string&, double, bool, const std::string&>(), py::arg("machine"), py::arg("chart"),
           py::arg("checks"), py::arg("path"))
      .def("step", &PyBlock::step)
      .def("_run_records", &PyBlock::run_records, py::arg("records"), py::arg("interruptible"))
      .def("state", &PyBlock::state)
      .def("_set_state", &PyBlock::set_state)
      .def("_state_layout", &PyBlock::state_layout)
      .def("save_state", &PyBlock::save_state, py::arg("path"))
      .def("load_state", &PyBlock::load_state, py::arg("path"))
      .def("terminate", &PyBlock::terminate)
      .def_property_readonly("machine", &PyBlock::machine)
      .def_property_readonly("chart", &PyBlock::chart)
      .def_property_readonly("path", &PyBlock::path)
      .def_property_readonly("checks", &PyBlock::checks)
      .def_property_readonly("closed", &PyBlock::closed)
      .def_property_readonly("inputs", &PyBlock::inputs)
      .def_property_readonly("outputs", &PyBlock::outputs)
      .def_property("steps", &PyBlock::steps, &PyBlock::set_steps)
      .def_property("pending", &PyBlock::pending, &PyBlock::set_pending);
}

}  // namespace brimlow_python
