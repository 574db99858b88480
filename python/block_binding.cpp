/*
 * Exposes PyBlock to Python as BlockCore and adds a module function that tells which chart a
 * snapshot file came from. The members chained in bind_block go through pybind11, which converts
 * arguments and exceptions. The step method is attached afterwards as a plain C method, so
 * step_call does both jobs itself.
 */
#include "python/block_binding.h"

#include "python/errors.h"
#include "python/host_lock.h"
#include "python/py_block.h"
#include "sim/snapshot_contents.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {

// Block.step in the C calling convention: pybind11's own argument handling
// would cost more than the step of a small chart.
PyObject* step_call(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // No C++ exception may pass into the interpreter's C code. Each becomes the current Python
  // error, and the null result tells the interpreter to raise it.
  try {
    PyBlock& block = py::handle(self).cast<PyBlock&>();
    // Keyword values follow the positional ones in args, and kwnames holds their names. release()
    // gives up ownership, so the caller receives the reference it expects.
    return block.step(args, static_cast<size_t>(PyVectorcall_NARGS(nargs)), kwnames).release().ptr();
  } catch (...) {
    set_python_error(std::current_exception());
    return nullptr;
  }
}

// The descriptor keeps a pointer to this record instead of a copy, so it must live as long as the
// class does.
PyMethodDef step_method = {
    "step", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&step_call)), METH_FASTCALL | METH_KEYWORDS,
    "step(*inputs, **by_port): one step, one value per input port; the outputs as a dict by port name"};

// BlockCore.step is step_method, called without pybind11 in between.
void add_step_method(py::class_<PyBlock>& block) {
  // The call returns a new reference, which steal takes over without counting it again. A null
  // result means a Python error is already set, and it is rethrown below.
  py::object step = py::reinterpret_steal<py::object>(
      PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(block.ptr()), &step_method));
  if (!step) throw py::error_already_set();
  py::setattr(block, "step", step);
}

// (machine, chart) of the block a snapshot file was saved from.
py::tuple snapshot_file_chart(const std::string& path) {
  HostLock lock;
  sim::SnapshotContents c = sim::read_snapshot_contents(path);
  return py::make_tuple(c.machine, c.chart);
}

}  // namespace

void bind_block(py::module_& m) {
  py::class_<PyBlock> block(m, "BlockCore");
  block.def(py::init<const std::string&, double, bool, const std::string&>(), py::arg("machine"), py::arg("chart"),
            py::arg("checks"), py::arg("path"))
      .def("_run_records", &PyBlock::run_records, py::arg("records"), py::arg("interruptible"))
      .def("state", &PyBlock::state)
      .def("_set_state", &PyBlock::set_state)
      .def("_state_layout", &PyBlock::state_layout)
      .def("save_state", &PyBlock::save_state, py::arg("path"))
      .def("load_state", &PyBlock::load_state, py::arg("path"))
      .def("_snapshot_bytes", &PyBlock::snapshot_bytes)
      .def("_load_snapshot_bytes", &PyBlock::load_snapshot_bytes, py::arg("snapshot"))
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
  // Needs the finished type object, because the descriptor is bound to it.
  add_step_method(block);
  m.def("_snapshot_file_chart", &snapshot_file_chart, py::arg("path"));
}

}  // namespace brimlow_python
