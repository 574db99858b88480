/*
 * Writes a block's state to a MAT-file and restores it. Saving takes the engine's state form,
 * copies its parts into a struct and serialises that. Loading runs the other way: the bytes become
 * a struct, load_checked compares it with the catalogue's layout and with the block's current
 * form, and apply puts the shaped values into that form and hands it to the engine. Errors of the
 * host, the input reader and the MAT reader are turned into SnapshotFileError on the way out.
 */
#include "sim/snapshot_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "host/mex/matlab_error.h"
#include "owned_array.h"
#include "sim/chart_catalog.h"
#include "sim/input_file.h"
#include "sim/mat_file.h"
#include "sim/output_file.h"
#include "sim/resume.h"
#include "sim/snapshot_content.h"

namespace sim {

namespace {

using Value = host::OwnedArray;

const char* kFileFields[] = {"machine", "chart", "checksum", "values", "description", "pending_input"};
// Must equal the number of names above, since mxCreateStructMatrix_730 reads that many pointers
// from the array.
constexpr int kFileFieldCount = 6;

std::string chart_text(const std::string& machine, double chart) {
  char text[64];
  // %g writes a whole number without decimals, so 3.0 reads "chart 3".
  std::snprintf(text, sizeof text, "%g", chart);
  return machine + " chart " + text;
}

const ChartInfo& catalog_entry(const std::string& machine, double chart) {
  const ChartInfo* info = find_chart(machine, chart);
  if (!info) throw SnapshotFileError("the module holds no " + chart_text(machine, chart) + ", so it has no snapshot");
  return *info;
}

// For the fields a file must have: a null from the lookup becomes an error naming the field.
// pending_input may be absent, so pending_input_of does its own lookup.
const mxArray* field(const mxArray* s, const char* name, const std::string& path) {
  const mxArray* f = mxGetField_700(s, 0, name);
  if (!f) throw SnapshotFileError(path + ": the snapshot has no field '" + name + "'");
  return f;
}

// The file's machine and chart must be the block's, each one value.
void check_chart(const mxArray* file, const std::string& machine, double chart, const std::string& path) {
  const mxArray* file_chart = field(file, "chart", path);
  if (!mxIsDouble(file_chart) || mxGetNumberOfElements(file_chart) != 1)
    throw SnapshotFileError(path + ": 'chart' must be one number, not " + shape_of(file_chart));
  std::string file_machine;
  if (!plain_text(field(file, "machine", path), file_machine))
    throw SnapshotFileError(path + ": 'machine' must be a line of printable text");
  // The name has passed plain_text by now, so the message can quote it as it stands.
  if (file_machine != machine || mxGetScalar(file_chart) != chart)
    throw SnapshotFileError(path + ": the snapshot is of " + chart_text(file_machine, mxGetScalar(file_chart)) +
                            ", not of " + chart_text(machine, chart));
}

// The file's elements in the block's own shapes, each checked first.
std::vector<Value> element_values(const mxArray* values, const ChartInfo& layout, const std::string& path) {
  // The counts must agree before the loop, which uses one index for both the cell and the layout.
  if (!mxIsCell(values) || mxGetNumberOfElements(values) != layout.snapshot.size())
    throw SnapshotFileError(path + ": 'values' must be a cell of " + std::to_string(layout.snapshot.size()) +
                            " elements");
  std::vector<Value> shaped;
  for (size_t i = 0; i < layout.snapshot.size(); ++i) {
    std::string refusal;
    mxArray* v = in_element_shape(mxGetCell_700(values, i), layout.snapshot[i], refusal);
    if (!v) throw SnapshotFileError(path + ": item " + std::to_string(i + 1) + " ('" + layout.snapshot[i].name + "') " + refusal);
    // Each new array gets its owner at once, so a refusal at item 5 frees the four made before it.
    shaped.emplace_back(v);
  }
  return shaped;
}

std::vector<unsigned char> pending_input_of(const mxArray* file, const std::string& path) {
  const mxArray* pending = mxGetField_700(file, 0, "pending_input");
  std::vector<unsigned char> bytes;
  if (!pending) return bytes;
  // Either direction will do: 8-by-1 and 1-by-8 pass, 2-by-4 is refused.
  bool vector = mxGetNumberOfDimensions(pending) == 2 && (mxGetM(pending) <= 1 || mxGetN(pending) <= 1);
  if (mxGetClassID(pending) != mxUINT8_CLASS || !vector)
    throw SnapshotFileError(path + ": 'pending_input' must be a uint8 vector, not " + shape_of(pending));
  const auto* data = static_cast<const unsigned char*>(mxGetData(pending));
  // An empty array may have no data pointer; the result then stays empty.
  if (data) bytes.assign(data, data + mxGetNumberOfElements(pending));
  return bytes;
}

// Applies the values whole or not at all: a block whose restore stops
// half-way is put back as it was.
void apply(Engine& engine, Block& block, mxArray* form, std::vector<Value>& values) {
  // The values must be in the order of the form's items, one for each, as element_values makes
  // them from the layout.
  mxArray* items = mxGetField_700(form, 0, "items");
  for (size_t i = 0; i < values.size(); ++i) {
    mxArray* replaced = mxGetField_700(items, i, "value");
    // The struct owns the value from here on, so release() keeps the Value from freeing it a
    // second time.
    mxSetField_730(items, i, "value", values[i].release());
    mxDestroyArray(replaced);  // setting a field hands the old value back
  }
  // Must be copied before set_sim_state, because the handler below needs the bytes from before the
  // first write.
  BlockBytes before(block);
  try {
    engine.set_sim_state(block, form);
  } catch (...) {
    before.put_back();
    throw;
  }
}

}  // namespace

namespace {

// The form and the new file are two separate trees, each freed by its own Value, so what goes from
// one into the other is duplicated. Sharing an array would free it twice.
std::vector<unsigned char> file_bytes_of(Engine& engine, Block& block, const std::vector<unsigned char>& pending_input) {
  Value form(engine.get_sim_state(block));
  const mxArray* items = mxGetField_700(form.get(), 0, "items");
  // A form without items gives a 0-by-1 cell in 'values'.
  size_t n = items ? mxGetNumberOfElements(items) : 0;
  Value file(mxCreateStructMatrix_730(1, 1, kFileFieldCount, kFileFields));
  mxSetField_730(file.get(), 0, "machine", mxCreateString(block.record()->machine.c_str()));
  mxSetField_730(file.get(), 0, "chart", mxCreateDoubleScalar(block.record()->chart_file_number));
  mxSetField_730(file.get(), 0, "checksum", mxDuplicateArray(mxGetField_700(form.get(), 0, "chartChecksum")));
  mxArray* values = mxCreateCellMatrix_700(n, 1);
  // Attached before it is filled, so that if a copy in the loop throws, the cell and its contents
  // are freed along with file.
  mxSetField_730(file.get(), 0, "values", values);
  for (size_t i = 0; i < n; ++i) mxSetCell_700(values, i, mxDuplicateArray(mxGetField_700(items, i, "value")));
  mxSetField_730(file.get(), 0, "description", mxDuplicateArray(mxGetField_700(form.get(), 0, "description")));
  // The field is written even when nothing is pending, as a 0-by-1 uint8 array, which
  // pending_input_of reads back as no bytes.
  mxArray* pending = mxCreateNumericMatrix_730(pending_input.size(), 1, mxUINT8_CLASS, mxREAL);
  if (!pending_input.empty()) std::memcpy(mxGetData(pending), pending_input.data(), pending_input.size());
  mxSetField_730(file.get(), 0, "pending_input", pending);
  // The variable name must stay the one snapshot_struct_of asks for when it reads the file.
  return mat_file_bytes("snapshot", file.get());
}

}  // namespace

std::vector<unsigned char> snapshot_file_bytes(Engine& engine, Block& block,
                                               const std::vector<unsigned char>& pending_input) {
  try {
    return file_bytes_of(engine, block, pending_input);
  } catch (const host::MatlabError& e) {  // the host could not make the file's values
    throw SnapshotFileError("cannot make the snapshot file of block " + block.path() + ": " + e.text);
  }
}

void save_snapshot_file(Engine& engine, Block& block, const std::string& path,
                        const std::vector<unsigned char>& pending_input) {
  // The bytes are complete before the output file is opened, so a block whose state cannot be
  // turned into a file leaves the path alone.
  std::vector<unsigned char> bytes = snapshot_file_bytes(engine, block, pending_input);
  OutputFile file(path);
  file.write(bytes.data(), bytes.size());
  file.commit();
}

namespace {

std::vector<unsigned char> snapshot_file_contents(const std::string& path) {
  try {
    return read_whole_input(path, kMatFileLimit);
  } catch (const InputError& e) {
    throw SnapshotFileError(e.what());
  }
}

// Gives a struct the caller must free. Until both checks pass the Value holds it, so a throw frees
// it; release() then hands it over.
mxArray* snapshot_struct_of(const std::vector<unsigned char>& bytes, const std::string& path) {
  Value file;
  try {
    file.reset(read_mat_variable(bytes, path, "snapshot"));
  } catch (const std::runtime_error& e) {
    throw SnapshotFileError(e.what());
  }
  // The field lookups that follow read index 0 only, which is why exactly one struct element is
  // required.
  if (!mxIsStruct(file.get()) || mxGetNumberOfElements(file.get()) != 1)
    throw SnapshotFileError(path + ": 'snapshot' is not a 1x1 struct");
  return file.release();
}

}  // namespace

mxArray* read_snapshot_struct(const std::string& path) { return snapshot_struct_of(snapshot_file_contents(path), path); }

const mxArray* snapshot_field(const mxArray* snapshot, const char* name, const std::string& path) {
  return field(snapshot, name, path);
}

std::vector<unsigned char> load_snapshot_file(Engine& engine, Block& block, const std::string& path) {
  return load_snapshot_bytes(engine, block, snapshot_file_contents(path), path);
}

namespace {

// Keep apply last: the chart, checksum, elements, description and pending input are all checked
// before it, so a file refused by one of them never reaches set_sim_state. The chart comes first
// because the later comparisons mean something only for a file of the same chart.
std::vector<unsigned char> load_checked(Engine& engine, Block& block, const std::vector<unsigned char>& bytes,
                                        const std::string& path) {
  const std::string& machine = block.record()->machine;
  double chart = block.record()->chart_file_number;
  const ChartInfo& layout = catalog_entry(machine, chart);
  Value file(snapshot_struct_of(bytes, path));
  check_chart(file.get(), machine, chart, path);

  // The block's own form gives the checksum and description to compare and the items to fill.
  Value form(engine.get_sim_state(block));
  // same_content ignores dimensions, so a checksum stored 4-by-1 matches the form's 1-by-4.
  if (!same_content(field(file.get(), "checksum", path), mxGetField_700(form.get(), 0, "chartChecksum")))
    throw SnapshotFileError(path + ": the snapshot's checksum is not that of " + chart_text(machine, chart));
  std::vector<Value> values = element_values(field(file.get(), "values", path), layout, path);
  if (!same_content(field(file.get(), "description", path), mxGetField_700(form.get(), 0, "description")))
    throw SnapshotFileError(path + ": the snapshot description is not that of " + chart_text(machine, chart));
  std::vector<unsigned char> pending = pending_input_of(file.get(), path);
  // Fills the items of form with the shaped values; both comparisons with form must be done by
  // then.
  apply(engine, block, form.get(), values);
  return pending;
}

}  // namespace

// Callers have one error type to catch for a bad file: a host error while values are being made or
// set is rethrown as SnapshotFileError with the file and the block named.
std::vector<unsigned char> load_snapshot_bytes(Engine& engine, Block& block, const std::vector<unsigned char>& bytes,
                                               const std::string& path) {
  try {
    return load_checked(engine, block, bytes, path);
  } catch (const host::MatlabError& e) {  // the host could not make the values read from the file
    throw SnapshotFileError("cannot load " + path + " into block " + block.path() + ": " + e.text);
  }
}

}  // namespace sim
