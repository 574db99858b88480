/*
 * Reads and writes a block's state as named values by way of the form the engine's get_sim_state()
 * gives. Names come from the form's description, values from its items, and class and size from
 * the chart's snapshot; the three are matched by position, so their order must agree. A write
 * checks the given state against names and layout, puts the new values into a fresh form and hands
 * that to set_sim_state(). Anything wrong with the given state throws before that last call.
 */
#include "sim/block_state.h"

#include <algorithm>
#include <cstring>

#include "host/arrays/host_inspect.h"
#include "owned_array.h"

namespace sim {

namespace {

// "C:/.../randfun/eml_rand.m" -> "eml_rand".
std::string script_stem(const std::string& path) {
  // Without a separator find_last_of() gives npos, and npos + 1 is 0, so the whole path is taken
  // as the file name.
  std::string file = path.substr(path.find_last_of("/\\") + 1);
  return file.substr(0, file.rfind('.'));
}

// The element's name, under its library script's when it has one.
std::string key_of(const mxArray* var_info, size_t i) {
  std::string name = text_of(mxGetField_700(var_info, i, "name"));
  const mxArray* aux = mxGetField_700(var_info, i, "auxInfo");
  // auxInfo may be absent, empty or no struct at all, so each is ruled out before its fields are
  // read. The script's stem goes in front only when "i" holds 1; otherwise the plain name is the
  // key.
  const mxArray* in_library = aux && mxIsStruct(aux) && !mxIsEmpty(aux) ? mxGetField_700(aux, 0, "i") : nullptr;
  if (!in_library || mxIsEmpty(in_library) || mxGetScalar(in_library) != 1) return name;
  return script_stem(text_of(mxGetField_700(aux, 0, "p"))) + "/" + name;
}

const ChartInfo& chart_of(Block& block) {
  const ChartInfo* info = find_chart(block.record()->machine, block.record()->chart_file_number);
  if (!info) throw StateError("the block " + block.path() + " is of no chart the module holds");
  return *info;
}

// A 0x0 double stands for "no value yet", but only where the layout allows an empty element.
bool is_unset(const mxArray* value, const SnapshotElement& e) {
  return e.may_be_empty && mxIsDouble(value) && mxGetM(value) == 0 && mxGetN(value) == 0;
}

std::string layout_text(const SnapshotElement& e) {
  return std::to_string(e.rows) + "x" + std::to_string(e.cols) + " " + host_class_name(e.cls);
}

// The value the block takes for the element, checked against its layout.
ArrayValue checked_value(const std::optional<ArrayValue>& given, const SnapshotElement& e, const std::string& key) {
  if (!given) {
    // The default ArrayValue is a 0x0 double, the same form is_unset() recognises, so an unset
    // variable read from one block can be written to another.
    if (e.may_be_empty) return ArrayValue{};
    throw StateError("the state's element '" + key + "' must hold a " + layout_text(e) + " value");
  }
  // Compares the element count and not the dimensions: a 1x4 value is accepted for a 4x1 element
  // and given the layout's dimensions below. A vector's elements lie in the same order either way,
  // so the bytes need no change.
  if (given->cls != host_class_name(e.cls) || given->count() != e.rows * e.cols)
    throw StateError("the state's element '" + key + "' must be " + layout_text(e) + (e.may_be_empty ? " or empty" : "") +
                     ", not " + std::to_string(given->count()) + " elements of " + given->cls);
  ArrayValue v = *given;
  v.dims = {e.rows, e.cols};
  return v;
}

// Goes on after the first match to catch a key given twice. The result points into `state`.
const StateElement* find_element(const std::vector<StateElement>& state, const std::string& key) {
  const StateElement* found = nullptr;
  for (const StateElement& s : state) {
    if (s.key != key) continue;
    if (found) throw StateError("the state names its element '" + key + "' twice");
    found = &s;
  }
  if (!found) throw StateError("the state has no element '" + key + "'");
  return found;
}

void refuse_strangers(const std::vector<StateElement>& state, const std::vector<std::string>& keys, const ChartInfo& c) {
  for (const StateElement& s : state) {
    if (std::find(keys.begin(), keys.end(), s.key) != keys.end()) continue;
    std::string known;
    for (const std::string& k : keys) known += (known.empty() ? "" : ", ") + k;
    throw StateError("the state's element '" + s.key + "' is none of " + c.name() + "'s: " + known);
  }
}

}  // namespace

std::vector<std::string> state_keys(Engine& engine, Block& block) {
  host::OwnedArray form(engine.get_sim_state(block));
  const mxArray* description = mxGetField_700(form.get(), 0, "description");
  const mxArray* vars = description ? mxGetField_700(description, 0, "varInfo") : nullptr;
  std::vector<std::string> keys;
  // A form without a description or varInfo gives no keys.
  for (size_t i = 0; vars && i < mxGetNumberOfElements(vars); ++i) keys.push_back(key_of(vars, i));
  return keys;
}

std::vector<StateElement> block_state(Engine& engine, Block& block) {
  const ChartInfo& chart = chart_of(block);
  std::vector<std::string> keys = state_keys(engine, block);
  host::OwnedArray form(engine.get_sim_state(block));
  const mxArray* items = mxGetField_700(form.get(), 0, "items");
  std::vector<StateElement> state;
  for (size_t i = 0; i < chart.snapshot.size() && i < keys.size(); ++i) {
    const mxArray* value = mxGetField_700(items, i, "value");
    // Added without a value first, so that an unset variable still appears under its name.
    state.push_back({keys[i], std::nullopt});
    if (!is_unset(value, chart.snapshot[i])) state.back().value = array_value(value);
  }
  return state;
}

void set_block_state(Engine& engine, Block& block, const std::vector<StateElement>& state) {
  const ChartInfo& chart = chart_of(block);
  std::vector<std::string> keys = state_keys(engine, block);
  refuse_strangers(state, keys, chart);
  // Every value is checked and made before the form is fetched; if one throws, those already made
  // are freed and the block is untouched.
  std::vector<host::OwnedArray> values;
  for (size_t i = 0; i < chart.snapshot.size(); ++i) {
    ArrayValue v = checked_value(find_element(state, keys[i])->value, chart.snapshot[i], keys[i]);
    values.emplace_back(make_array(v));
  }
  host::OwnedArray form(engine.get_sim_state(block));
  mxArray* items = mxGetField_700(form.get(), 0, "items");
  for (size_t i = 0; i < values.size(); ++i) {
    // Setting a field does not free the array it held, so the old one is taken over here and freed
    // at the end of each pass.
    host::OwnedArray replaced(mxGetField_700(items, i, "value"));  // handed back by the struct
    // release() passes the new value to the struct, which frees it with the form; keeping it in
    // `values` too would free it twice.
    mxSetField_730(items, i, "value", values[i].release());
  }
  engine.set_sim_state(block, form.get());
}

}  // namespace sim
