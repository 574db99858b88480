/*
 * Turns a command text into a MATLAB array built from the run-time's state. run_debug_command
 * passes the text to answer_of, which picks a builder; the listing commands read the machines,
 * charts, coverage counts or reports and leave them unchanged, while the clearing ones empty them
 * and answer with a count. Each listing is a fresh struct array with one element per entry, so the
 * caller gets a snapshot that later changes do not touch.
 */
#include "host/runtime/debug_commands.h"

#include <string>

#include "mex_services.h"
#include "owned_array.h"
#include "host/runtime/runtime_state.h"

namespace host {

namespace {

// The new scalar becomes part of the struct, which frees it with itself. mxSetField does not free
// a value it replaces, so this is for fields that are still empty.
void set_number(mxArray* s, size_t i, const char* field, double value) {
  mxSetField_730(s, i, field, mxCreateDoubleScalar(value));
}

// A 1-by-n cell of texts.
template <class List, class TextOf>
mxArray* text_cells(const List& list, TextOf text_of) {
  OwnedArray cells(mxCreateCellMatrix_700(1, list.size()));
  size_t i = 0;
  for (const auto& item : list) mxSetCell_700(cells.get(), i++, mxCreateString(text_of(item).c_str()));
  return cells.release();
}

mxArray* machines() {
  const char* fields[] = {"name", "number", "isLibrary", "chartCount"};
  const auto& list = runtime().machines;
  // The 4 has to match the number of names in fields, and the names have to match those set below,
  // since fields are found by name. With no machines the result is a 1-by-0 struct.
  OwnedArray owned(mxCreateStructMatrix_730(1, list.size(), 4, fields));
  mxArray* a = owned.get();
  for (size_t i = 0; i < list.size(); ++i) {
    mxSetField_730(a, i, "name", mxCreateString(list[i].name.c_str()));
    set_number(a, i, "number", list[i].number);
    set_number(a, i, "isLibrary", list[i].is_library);
    set_number(a, i, "chartCount", list[i].chart_count);
  }
  return owned.release();
}

// Every chart registration: its numbers, its data names in data order and
// the block paths of its instances in instance order.
mxArray* charts() {
  const char* fields[] = {"machine", "chart", "chartFileNumber", "dataCount", "data", "instances"};
  const auto& list = runtime().charts;
  OwnedArray owned(mxCreateStructMatrix_730(1, list.size(), 6, fields));
  mxArray* a = owned.get();
  for (size_t i = 0; i < list.size(); ++i) {
    const ChartRegistration& c = list[i];
    set_number(a, i, "machine", c.machine);
    set_number(a, i, "chart", c.number);
    set_number(a, i, "chartFileNumber", c.chart_file_number);
    set_number(a, i, "dataCount", c.data_count);
    mxSetField_730(a, i, "data", text_cells(c.data, [](const auto& d) { return d.second.name; }));
    mxSetField_730(a, i, "instances", text_cells(c.instances, [](const auto& n) { return n.path; }));
  }
  return owned.release();
}

mxArray* coverage() {
  const char* fields[] = {"machine", "chart", "instance", "kind", "script", "point", "outcome", "count"};
  const auto& counts = runtime().coverage;
  OwnedArray owned(mxCreateStructMatrix_730(1, counts.size(), 8, fields));
  mxArray* a = owned.get();
  size_t i = 0;
  for (const auto& [key, count] : counts) {
    // The key is flattened into one element per combination, so a point seen with outcomes 0 and 1
    // gives two elements that differ in outcome and count.
    const auto& [machine, chart, instance, kind, script, point, outcome] = key;
    set_number(a, i, "machine", machine);
    set_number(a, i, "chart", chart);
    set_number(a, i, "instance", instance);
    set_number(a, i, "kind", kind);
    set_number(a, i, "script", script);
    set_number(a, i, "point", point);
    set_number(a, i, "outcome", outcome);
    set_number(a, i, "count", static_cast<double>(count));
    ++i;
  }
  return owned.release();
}

mxArray* reports() {
  const char* fields[] = {"kind", "text"};
  const auto& list = runtime().reports;
  OwnedArray owned(mxCreateStructMatrix_730(1, list.size(), 2, fields));
  mxArray* a = owned.get();
  for (size_t i = 0; i < list.size(); ++i) {
    mxSetField_730(a, i, "kind", mxCreateString(list[i].kind.c_str()));
    mxSetField_730(a, i, "text", mxCreateString(list[i].text.c_str()));
  }
  return owned.release();
}

// Empties a list and answers how many entries it held.
template <class List>
mxArray* clear(List& list) {
  // Taken before the list is emptied, because afterwards the size is 0.
  double n = static_cast<double>(list.size());
  list.clear();
  return mxCreateDoubleScalar(n);
}

mxArray* answer_of(const std::string& c) {
  if (c == "machines") return machines();
  if (c == "charts") return charts();
  if (c == "coverage") return coverage();
  if (c == "reports") return reports();
  if (c == "clear_coverage") {
    // The condition combinations go together with the coverage counts, but the number answered is
    // that of the coverage entries alone.
    runtime().combinations.clear();
    return clear(runtime().coverage);
  }
  if (c == "clear_reports") return clear(runtime().reports);
  // Throws, so control does not reach the end of the function without a value.
  mexErrMsgIdAndTxt("sf_debug_api:unknownCommand", "sf_debug_api: unknown command '%s'.", c.c_str());
}

}  // namespace

void run_debug_command(const char* command, int nlhs, mxArray* plhs[], int, const mxArray*[]) {
  mxArray* answer = answer_of(command);
  // MATLAB provides room for one output even when nlhs is 0, so the answer is stored then too;
  // without an output array it is destroyed instead of leaking. An unknown command has already
  // thrown, leaving plhs untouched.
  if (nlhs >= 0 && plhs) plhs[0] = answer;
  else mxDestroyArray(answer);
}

}  // namespace host
