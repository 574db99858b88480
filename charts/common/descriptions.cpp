/*
 * Turns a chart's constant definition and its table of resolved functions into host arrays. Small
 * builders each make one value, and the exported functions nest these values into structs. A
 * struct being filled sits in an OwnedArray until release() passes it on, while a value set as a
 * field belongs to its struct from then on. Nothing is kept between calls, so the descriptions can
 * be asked for in any order.
 */
#include "charts/common/descriptions.h"

#include <string>

#include "owned_array.h"
#include "sf_runtime.h"

namespace chart {
namespace {

constexpr char kLibraryRoot[] = "[ILXE]$matlabroot$/toolbox/eml/lib/matlab/";


mxArray* empty_double() { return mxCreateDoubleMatrix_730(0, 0, mxREAL); }

// The type code of the autoinheritance description; -1 for a type that no
// port of this build has.
double base_type_code(DTypeId type) {
  switch (type) {
    case SS_UINT8: return 3;
    case SS_DOUBLE: return 10;
    default: return -1;
  }
}

// The "fixpt" field stays an empty double whatever the type; a uint8 port gives base 3.
mxArray* port_type(DTypeId type) {
  const char* fields[] = {"base", "fixpt"};
  host::OwnedArray t(mxCreateStructMatrix_730(1, 1, 2, fields));
  mxSetField_730(t.get(), 0, "base", mxCreateDoubleScalar(base_type_code(type)));
  mxSetField_730(t.get(), 0, "fixpt", empty_double());
  return t.release();
}

// Ports are vectors of `width` rows (scalars 1-by-1), real.
mxArray* port_list(std::span<const PortData> ports) {
  const char* fields[] = {"size", "type", "complexity"};
  host::OwnedArray list(mxCreateStructMatrix_730(1, ports.size(), 3, fields));
  for (size_t i = 0; i < ports.size(); ++i) {
    // The size is itself a 1-by-2 row, rows before columns: a port of width 3 gives [3 1], a
    // scalar [1 1].
    mxArray* size = mxCreateDoubleMatrix_730(1, 2, mxREAL);
    mxGetPr(size)[0] = ports[i].width;
    mxGetPr(size)[1] = 1;
    mxSetField_730(list.get(), i, "size", size);
    mxSetField_730(list.get(), i, "type", port_type(ports[i].type));
    mxSetField_730(list.get(), i, "complexity", mxCreateDoubleScalar(0));
  }
  return list.release();
}

// The value is stored as a real uint32 scalar, not a double, so it is written through mxGetData
// with a cast.
mxArray* file_time(uint32_t value) {
  mxArray* a = mxCreateNumericMatrix_730(1, 1, mxUINT32_CLASS, mxREAL);
  *static_cast<uint32_t*>(mxGetData(a)) = value;
  return a;
}

// A 1-by-k character row, 1-by-0 for an empty text.
mxArray* char_row(const char* text) { return mxCreateCharMatrixFromStrings(1, &text); }

// An empty path must stay empty, without the root, since it marks a call from the chart's own
// script. The joined string is a temporary that lives until char_row has returned.
mxArray* library_path(const char* path) {
  if (!*path) return char_row("");
  return char_row((std::string(kLibraryRoot) + path).c_str());
}

// Adds the field on its first use, as the record fills it.
void set_field(mxArray* table, mwIndex index, const char* name, mxArray* value) {
  mxSetFieldByNumber_730(table, index, mxAddField(table, name), value);
}

// The table starts without fields, so the order of these calls for the first record sets the order
// of its fields.
void fill_record(mxArray* table, mwIndex index, const ResolvedFunction& f) {
  set_field(table, index, "context", library_path(f.context));
  set_field(table, index, "name", char_row(f.name));
  set_field(table, index, "dominantType", char_row(f.dominant_type));
  set_field(table, index, "resolved", library_path(f.resolved));
  set_field(table, index, "fileTimeLo", file_time(f.file_time_lo));
  set_field(table, index, "fileTimeHi", file_time(f.file_time_hi));
  set_field(table, index, "mFileTimeLo", file_time(f.m_file_time_lo));
  set_field(table, index, "mFileTimeHi", file_time(f.m_file_time_hi));
}

// The struct array is created at its full length, so the rows are counted first: parts of 3 and 5
// rows make 8.
size_t record_count(std::span<const ResolvedRows> parts) {
  size_t n = 0;
  for (ResolvedRows part : parts) n += part.size();
  return n;
}

}  // namespace

// The array must be a real double with room for four elements.
void write_check_sum(const ChartDefinition& def, mxArray* checksum) {
  double* out = mxGetPr(checksum);
  for (int i = 0; i < 4; ++i) out[i] = def.chart_checksum[i];
}

mxArray* testpoint_info(const ChartDefinition& def) {
  const char* texts[] = {def.testpoint_text};
  return sf_decode_struct_array(texts, 1, 1);
}

mxArray* autoinheritance_info(const ChartDefinition& def) {
  const char* fields[] = {"checksum", "inputs", "parameters", "outputs", "locals"};
  host::OwnedArray info(mxCreateStructMatrix_730(1, 1, 5, fields));
  mxSetField_730(info.get(), 0, "checksum", mxCreateString(def.autoinheritance_checksum));
  mxSetField_730(info.get(), 0, "inputs", port_list(def.inputs));
  mxSetField_730(info.get(), 0, "parameters", empty_double());
  mxSetField_730(info.get(), 0, "outputs", port_list(def.outputs));
  mxSetField_730(info.get(), 0, "locals", empty_double());
  return info.release();
}

// The index runs on across the parts: after a first part of 3 rows, the second starts at row 3.
mxArray* resolved_functions_info(const ChartSpec& chart_spec) {
  std::span<const ResolvedRows> parts = chart_spec.resolved_functions->parts;
  if (parts.empty()) return mxCreateDoubleMatrix_730(0, 1, mxREAL);
  host::OwnedArray table(mxCreateStructMatrix_730(record_count(parts), 1, 0, nullptr));
  mwIndex index = 0;
  for (ResolvedRows part : parts) {
    for (const ResolvedFunction& f : part) fill_record(table.get(), index++, f);
  }
  // The table is released before the host's step takes it, and the caller receives what that step
  // returns.
  return emlrtNameCapturePostProcessR2012a(table.release());
}

}  // namespace chart
