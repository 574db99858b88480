/*
 * Turns a snapshot file into plain strings and JSON without an engine or a block.
 * read_snapshot_contents takes the struct from read_snapshot_struct, names each cell of 'values'
 * through the file's own varInfo or else the catalogue, and gathers the fields it does not know by
 * name. to_json then lays the result out as one object for output.
 */
#include "sim/snapshot_contents.h"

#include <cstring>
#include <filesystem>

#include "owned_array.h"
#include "sim/array_value.h"
#include "sim/chart_catalog.h"
#include "sim/json_value.h"
#include "sim/snapshot_file.h"

namespace sim {

namespace {

using json = nlohmann::ordered_json;

// pending_input is not in this list, so read_snapshot_contents keeps it among other_fields and it
// is shown with them.
const char* const kKnownFields[] = {"machine", "chart", "checksum", "values", "description"};

// A missing, empty or non-double type is read as 0 and so gives "unknown".
std::string kind_of(const mxArray* type) {
  double t = type && mxIsDouble(type) && !mxIsEmpty(type) ? mxGetScalar(type) : 0;
  return t == 1 ? "output" : t == 4 ? "persistent" : t == 8 ? "activity" : "unknown";
}

// The library script that declares a persistent variable, by its file name.
std::string declared_in(const mxArray* aux) {
  const mxArray* path = aux && mxIsStruct(aux) ? mxGetField_700(aux, 0, "p") : nullptr;
  return std::filesystem::path(text_of(path)).filename().string();
}

// Element i as the file's description names it, or as the catalogue does
// when the file has no description of it.
SnapshotContentsElement element(const mxArray* values, const mxArray* vars, const ChartInfo* chart, size_t i) {
  SnapshotContentsElement e;
  e.value = to_json(mxGetCell_700(values, i));
  // An index past the end of varInfo falls back to the catalogue's name, and without that index 2
  // becomes "item 3". In both fallbacks kind and declared_in stay empty.
  if (vars && i < mxGetNumberOfElements(vars)) {
    e.name = text_of(mxGetField_700(vars, i, "name"));
    e.kind = kind_of(mxGetField_700(vars, i, "type"));
    e.declared_in = declared_in(mxGetField_700(vars, i, "auxInfo"));
  } else if (chart && i < chart->snapshot.size()) {
    e.name = chart->snapshot[i].name;
  } else {
    e.name = "item " + std::to_string(i + 1);
  }
  return e;
}

const mxArray* var_info(const mxArray* description) {
  const mxArray* vars = mxIsStruct(description) ? mxGetField_700(description, 0, "varInfo") : nullptr;
  return vars && mxIsStruct(vars) ? vars : nullptr;
}

}  // namespace

SnapshotContents read_snapshot_contents(const std::string& path) {
  // Owns the struct until the return; the pointers that field() gives lie inside it, so whatever
  // goes into c is turned into text, numbers or JSON first.
  host::OwnedArray file(read_snapshot_struct(path));
  auto field = [&](const char* name) { return snapshot_field(file.get(), name, path); };
  SnapshotContents c;
  c.path = path;
  c.machine = text_of(field("machine"));
  const mxArray* chart = field("chart");
  // A chart that is not a filled double becomes -1 instead of an error, so the rest of the file
  // can still be shown.
  c.chart = mxIsDouble(chart) && !mxIsEmpty(chart) ? mxGetScalar(chart) : -1;
  c.checksum = to_json(field("checksum"));
  const mxArray* values = field("values");
  // The loop below reads 'values' with mxGetCell_700, which needs a cell array.
  if (!mxIsCell(values)) throw SnapshotFileError(path + ": 'values' is not a cell array");
  const mxArray* vars = var_info(field("description"));
  const ChartInfo* info = find_chart(c.machine, c.chart);
  for (size_t i = 0; i < mxGetNumberOfElements(values); ++i) c.elements.push_back(element(values, vars, info, i));
  for (int f = 0; f < mxGetNumberOfFields(file.get()); ++f) {
    const char* name = mxGetFieldNameByNumber(file.get(), f);
    bool known = false;
    for (const char* k : kKnownFields) known = known || std::strcmp(k, name) == 0;
    if (!known) c.other_fields.emplace_back(name, to_json(mxGetFieldByNumber_730(file.get(), 0, f)));
  }
  return c;
}

json to_json(const SnapshotContents& c) {
  json elements = json::array();
  for (const SnapshotContentsElement& e : c.elements) {
    json j = {{"name", e.name}, {"kind", e.kind}};
    if (!e.declared_in.empty()) j["declared_in"] = e.declared_in;
    j["value"] = e.value;
    elements.push_back(j);
  }
  json out = {{"file", c.path}, {"machine", c.machine}, {"chart", c.chart}, {"checksum", c.checksum},
              {"elements", elements}};
  // ordered_json puts a new key last, so an added field comes after the elements.
  for (const auto& [name, value] : c.other_fields) out[name] = value;
  return out;
}

}  // namespace sim
