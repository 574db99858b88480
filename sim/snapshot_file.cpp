#include "sim/snapshot_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "sim/mat_file.h"
#include "host/arrays/host_inspect.h"
#include "owned_array.h"
#include "sim/chart_catalog.h"

namespace sim {

namespace {

using Value = host::OwnedArray;

const char* kFileFields[] = {"machine", "chart", "checksum", "values", "description"};

std::string chart_text(const std::string& machine, double chart) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", chart);
  return machine + " chart " + text;
}

const ChartInfo& catalog_entry(const std::string& machine, double chart) {
  const ChartInfo* info = find_chart(machine, chart);
  if (!info) throw SnapshotFileError("the module holds no " + chart_text(machine, chart) + ", so it has no snapshot");
  return *info;
}

std::string text_of(const mxArray* a) {
  if (!a || !mxIsChar(a)) return {};
  std::string s(mxGetNumberOfElements(a) + 1, '\0');
  mxGetString_730(a, s.data(), s.size());
  return s.c_str();
}

std::string shape_of(const mxArray* a) {
  return std::to_string(mxGetM(a)) + "x" + std::to_string(mxGetN(a)) + " " + mxGetClassName(a);
}

const mxArray* field(const mxArray* s, const char* name, const std::string& path) {
  const mxArray* f = mxGetField_700(s, 0, name);
  if (!f) throw SnapshotFileError(path + ": the snapshot has no field '" + name + "'");
  return f;
}

void check_element(const mxArray* value, const SnapshotElement& e, size_t i, const std::string& path) {
  std::string item = "item " + std::to_string(i + 1) + " ('" + e.name + "')";
  if (!value) throw SnapshotFileError(path + ": " + item + " is missing");
  bool empty_double = mxIsDouble(value) && mxGetM(value) == 0 && mxGetN(value) == 0;
  if (e.may_be_empty && empty_double) return;
  if (mxGetClassID(value) != e.cls || mxGetNumberOfDimensions(value) != 2 || mxGetM(value) != e.rows ||
      mxGetN(value) != e.cols) {
    Value expected(mxCreateNumericMatrix_730(e.rows, e.cols, e.cls, mxREAL));
    throw SnapshotFileError(path + ": " + item + " must be " + shape_of(expected.get()) +
                             (e.may_be_empty ? " or empty" : "") + ", not " + shape_of(value));
  }
}

// A vector in the other orientation in the chart's shape; any other value
// as it is.
Value in_chart_shape(const mxArray* value, const SnapshotElement& e) {
  if (!value) return Value();
  bool transposed = mxGetClassID(value) == e.cls && mxGetNumberOfDimensions(value) == 2 && e.rows != e.cols &&
                    (e.rows == 1 || e.cols == 1) && mxGetM(value) == e.cols && mxGetN(value) == e.rows;
  if (!transposed) return Value(mxDuplicateArray(value));
  Value shaped(mxCreateNumericMatrix_730(e.rows, e.cols, e.cls, mxREAL));
  std::memcpy(mxGetData(shaped.get()), mxGetData(value), mxGetNumberOfElements(value) * mxGetElementSize(value));
  return shaped;
}

}  // namespace

void save_snapshot_file(Engine& engine, Block& block, const std::string& path) {
  const std::string& machine = block.record()->machine;
  double chart = block.record()->chart_file_number;
  Value form(engine.get_sim_state(block));
  const mxArray* items = mxGetField_700(form.get(), 0, "items");
  size_t n = items ? mxGetNumberOfElements(items) : 0;
  Value file(mxCreateStructMatrix_730(1, 1, 5, kFileFields));
  mxSetField_730(file.get(), 0, "machine", mxCreateString(machine.c_str()));
  mxSetField_730(file.get(), 0, "chart", mxCreateDoubleScalar(chart));
  mxSetField_730(file.get(), 0, "checksum", mxDuplicateArray(mxGetField_700(form.get(), 0, "chartChecksum")));
  mxArray* values = mxCreateCellMatrix_700(n, 1);
  mxSetField_730(file.get(), 0, "values", values);
  for (size_t i = 0; i < n; ++i) mxSetCell_700(values, i, mxDuplicateArray(mxGetField_700(items, i, "value")));
  mxSetField_730(file.get(), 0, "description", mxDuplicateArray(mxGetField_700(form.get(), 0, "description")));
  try {
    write_mat_variable(path, "snapshot", file.get());
  } catch (const std::runtime_error& e) {
    throw SnapshotFileError(e.what());
  }
}

void load_snapshot_file(Engine& engine, Block& block, const std::string& path) {
  const std::string& machine = block.record()->machine;
  double chart = block.record()->chart_file_number;
  const ChartInfo& layout = catalog_entry(machine, chart);
  Value file;
  try {
    file.reset(read_mat_variable(path, "snapshot"));
  } catch (const std::runtime_error& e) {
    throw SnapshotFileError(e.what());
  }
  if (!mxIsStruct(file.get()) || mxGetNumberOfElements(file.get()) != 1)
    throw SnapshotFileError(path + ": 'snapshot' is not a 1x1 struct");

  std::string file_machine = text_of(field(file.get(), "machine", path));
  const mxArray* file_chart = field(file.get(), "chart", path);
  double file_chart_number = mxIsDouble(file_chart) && !mxIsEmpty(file_chart) ? mxGetScalar(file_chart) : -1;
  if (file_machine != machine || file_chart_number != chart)
    throw SnapshotFileError(path + ": the snapshot is of " + chart_text(file_machine, file_chart_number) +
                             ", not of " + chart_text(machine, chart));

  // The block's own form gives the checksum and description to compare and the items to fill.
  Value form(engine.get_sim_state(block));
  if (!host_arrays_equal(field(file.get(), "checksum", path), mxGetField_700(form.get(), 0, "chartChecksum")))
    throw SnapshotFileError(path + ": the snapshot's checksum is not that of " + chart_text(machine, chart));

  const mxArray* values = field(file.get(), "values", path);
  if (!mxIsCell(values) || mxGetNumberOfElements(values) != layout.snapshot.size())
    throw SnapshotFileError(path + ": 'values' must be a cell of " + std::to_string(layout.snapshot.size()) +
                             " elements");
  std::vector<Value> shaped;
  for (size_t i = 0; i < layout.snapshot.size(); ++i) {
    shaped.push_back(in_chart_shape(mxGetCell_700(values, i), layout.snapshot[i]));
    check_element(shaped.back().get(), layout.snapshot[i], i, path);
  }

  if (!host_arrays_equal(field(file.get(), "description", path), mxGetField_700(form.get(), 0, "description")))
    throw SnapshotFileError(path + ": the snapshot description is not that of " + chart_text(machine, chart));
  mxArray* items = mxGetField_700(form.get(), 0, "items");
  for (size_t i = 0; i < layout.snapshot.size(); ++i) {
    mxArray* replaced = mxGetField_700(items, i, "value");
    mxSetField_730(items, i, "value", shaped[i].release());
    mxDestroyArray(replaced);  // a replaced field value goes back to the caller
  }
  engine.set_sim_state(block, form.get());
}

}  // namespace sim
