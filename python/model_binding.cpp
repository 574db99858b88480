/*
 * Runs a whole model file or reads a record file in one call from Python. A run goes from the file
 * to a sim::Run and its outcome, and ends as a dict of plain values. Errors of the run are
 * returned in that dict beside the sinks' data, while a failure to set the run up is thrown.
 */
#include "python/model_binding.h"

#include <pybind11/stl.h>

#include <optional>

#include "python/host_lock.h"
#include "python/loaded_module.h"
#include "python/ports.h"
#include "python/run_errors.h"
#include "python/released_call.h"
#include "sim/model_file.h"
#include "sim/record_file.h"
#include "sim/run.h"

namespace py = pybind11;

namespace brimlow_python {

namespace {


// {name: (raw records, [(port, dtype, width), ...])} of the sinks without a file.
py::dict memory_sinks(const sim::Run& run) {
  py::dict sinks;
  for (const sim::Sink& sink : run.model().sinks) {
    // A sink with a file has its records there, so only the others are handed back.
    if (!sink.file.empty()) continue;
    const auto& data = run.sink_data(sink.name);
    const auto& ports = run.sink_layout(sink.name).ports;
    py::list fields;
    // Port k of the layout belongs to the sink's source k, so both lists are walked with one
    // index.
    for (size_t k = 0; k < ports.size(); ++k)
      fields.append(py::make_tuple(sink.from[k].text(), port_dtype(ports[k].type), ports[k].width));
    // py::bytes copies the records, so the dict stays valid after the run is destroyed.
    sinks[py::str(sink.name)] =
        py::make_tuple(py::bytes(reinterpret_cast<const char*>(data.data()), data.size()), fields);
  }
  return sinks;
}

py::dict outcome_of(const sim::RunOutcome& outcome) {
  py::dict d;
  d["steps"] = outcome.steps;
  d["interrupted"] = outcome.interrupted;
  d["errors"] = run_errors(outcome);
  d["warnings"] = outcome.warnings;
  return d;
}

py::dict run_model(const std::string& path, std::optional<long> steps, bool interruptible) {
  sim::Model model = sim::read_model_file(path);
  // A given count replaces the model's own; None keeps it.
  if (steps) model.steps = steps;
  // Declared before the run, so the run is also destroyed under the lock.
  HostLock lock;
  sim::Run run(loaded_module(), std::move(model));
  // Only Python's lock is given back here; the host lock stays held for the whole run.
  sim::RunOutcome outcome = released_call(interruptible, [&] { return sim::run_to_end(run); });
  py::dict d = outcome_of(outcome);
  d["sinks"] = memory_sinks(run);
  return d;
}

py::bytes read_records(const std::string& path, const std::string& machine, double chart, const std::string& format) {
  const sim::ChartInfo* info = sim::find_chart(machine, chart);
  // An invalid_argument is a std::logic_error, which reaches Python as UsageError.
  if (!info) throw std::invalid_argument("the module holds no chart " + sim::chart_name(machine, chart));
  HostLock lock;
  // Only "csv" selects the text format; other names are read as raw. The chart's inputs give the
  // layout of one record.
  std::vector<unsigned char> records = sim::read_record_file(
      path, format == "csv" ? sim::RecordFormat::csv : sim::RecordFormat::raw, sim::RecordLayout{info->inputs});
  return py::bytes(reinterpret_cast<const char*>(records.data()), records.size());
}

}  // namespace

void bind_models(py::module_& m) {
  m.def("_run_model", &run_model, py::arg("path"), py::arg("steps"), py::arg("interruptible"));
  m.def("_read_records", &read_records, py::arg("path"), py::arg("machine"), py::arg("chart"), py::arg("format"));
}

}  // namespace brimlow_python
