/*
 * Turns JSON text into a Model and hands it on only after check_model has accepted it. Each object
 * in the file is wrapped in an Entry, which notes every field asked for, so that finish() can
 * refuse any field left over. The top-level fields are read before the lists, because a block's
 * default path uses the model's name. Here only the form of the file is judged (types, known
 * words, port spelling); whether names and ports exist is left to check_model.
 */
#include "sim/model_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace sim {

namespace {

using json = nlohmann::json;

// Reads one entry of the file: every field it takes is named once, so an
// unknown field (a typing slip) is refused rather than ignored.
class Entry {
 public:
  // Keeps references to the model and the JSON value, so both must outlive the entry; the parsed
  // root in parse_model does.
  Entry(const Model& model, const json& value, std::string name) : model_(model), value_(value), name_(std::move(name)) {
    if (!value_.is_object()) fail("must be an object");
  }
  // After every field was read: refuses the fields nobody asked for.
  void finish() const {
    // Must come after the last read, since a field not yet asked for would be refused as unknown.
    for (const auto& [key, v] : value_.items())
      if (!read_.count(key)) fail("has no field '" + key + "'; it takes " + fields());
  }
  // The entry's name is the subject of the message, so `what` starts with a verb: "models/x.json:
  // blocks[1] needs 'chart'".
  [[noreturn]] void fail(const std::string& what) const { throw ModelError(entry_name(model_, name_) + " " + what); }

  const json* find(const char* key) {
    // Noted even when the field is absent, so the list of accepted fields in finish() also shows
    // the optional ones this entry lacks.
    read_.insert(key);
    auto it = value_.find(key);
    // A null value counts as absent: the fallback applies, or a required field is reported as
    // missing.
    return it == value_.end() || it->is_null() ? nullptr : &*it;
  }
  // `required` asks only that the field is there. An empty block name passes here and is refused
  // later by check_blocks.
  std::string text(const char* key, const std::string& fallback = {}, bool required = false) {
    const json* v = find(key);
    if (!v && required) fail("needs '" + std::string(key) + "'");
    if (!v) return fallback;
    if (!v->is_string()) fail("field '" + std::string(key) + "' must be a text");
    return v->get<std::string>();
  }
  double number(const char* key, double fallback, bool required = false) {
    const json* v = find(key);
    if (!v && required) fail("needs '" + std::string(key) + "'");
    if (!v) return fallback;
    if (!v->is_number()) fail("field '" + std::string(key) + "' must be a number");
    return v->get<double>();
  }
  bool flag(const char* key, bool fallback) {
    const json* v = find(key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail("field '" + std::string(key) + "' must be true or false");
    return v->get<bool>();
  }
  const std::string& name() const { return name_; }

 private:
  std::string fields() const {
    std::string list;
    for (const std::string& k : read_) list += (list.empty() ? "" : ", ") + k;
    return list;
  }
  const Model& model_;
  const json& value_;
  std::string name_;
  std::set<std::string> read_;
};

std::string indexed(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

PortRef port_ref(const Entry& e, const json& v) {
  if (!v.is_string()) e.fail("names a port with something that is not a text");
  std::string text = v.get<std::string>();
  size_t dot = text.find('.');
  // Splits at the first dot, and neither side may be empty: "decoder.frameIn" gives "decoder" and
  // "frameIn", while ".frameIn" and "decoder." are refused.
  if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
    e.fail("names port '" + text + "'; a port is named BLOCK.PORT, e.g. \"decoder.frameIn\"");
  return {text.substr(0, dot), text.substr(dot + 1)};
}

// Takes one port as plain text or several as a list. An empty list passes here; for a source or a
// sink, check_model refuses it afterwards.
std::vector<PortRef> port_list(Entry& e, const char* key) {
  const json* v = e.find(key);
  if (!v) e.fail("needs '" + std::string(key) + "'");
  std::vector<PortRef> ports;
  if (v->is_array()) {
    for (const json& p : *v) ports.push_back(port_ref(e, p));
  } else {
    ports.push_back(port_ref(e, *v));
  }
  return ports;
}

RecordFormat format_of(Entry& e) {
  std::string f = e.text("format", "raw");
  if (f == "raw") return RecordFormat::raw;
  if (f == "csv") return RecordFormat::csv;
  e.fail("has format '" + f + "'; a format is \"raw\" or \"csv\"");
}

SourceEnd end_of(Entry& e) {
  std::string end = e.text("at_end", "stop");
  if (end == "stop") return SourceEnd::stop;
  if (end == "zeros") return SourceEnd::zeros;
  if (end == "hold") return SourceEnd::hold;
  if (end == "pad") return SourceEnd::pad;
  e.fail("has at_end '" + end + "'; it is \"stop\", \"zeros\", \"hold\" or \"pad\"");
}

// A file the model reads, found from the model file's folder.
std::string input_path(const std::string& origin, const std::string& file) {
  // An empty name must stay empty, as it means that no file was given; joined to the folder it
  // would become a path. With origin "models/x.json", "capture.bin" becomes "models/capture.bin"
  // and "../capture.bin" becomes "capture.bin".
  if (file.empty() || file == "-" || std::filesystem::path(file).is_absolute()) return file;
  return (std::filesystem::path(origin).parent_path() / file).lexically_normal().string();
}

const json& list_of(Entry& top, const char* key) {
  // Static because the function returns a reference, which must still be valid after the call.
  static const json kNone = json::array();
  const json* v = top.find(key);
  if (!v) return kNone;
  if (!v->is_array()) top.fail("field '" + std::string(key) + "' must be a list");
  return *v;
}

ModelBlock read_block(const Model& model, const json& v, size_t i) {
  Entry e(model, v, indexed("blocks", i));
  ModelBlock b;
  b.name = e.text("name", {}, true);
  b.machine = e.text("machine", {}, true);
  b.chart = e.number("chart", 0, true);
  // An absent model name has already become "Model" in read_top; the test here covers a name given
  // as empty text.
  b.path = e.text("path", (model.name.empty() ? "Model" : model.name) + "/" + b.name);
  b.sample_time = e.number("sample_time", -1);
  b.host.code_generation = e.flag("code_generation", false);
  b.host.external_mode = e.flag("external_mode", false);
  b.load_state = input_path(model.origin, e.text("load_state"));
  b.save_state = e.text("save_state");
  e.finish();
  return b;
}

Connection read_connection(const Model& model, const json& v, size_t i) {
  Entry e(model, v, indexed("connections", i));
  const json* from = e.find("from");
  const json* to = e.find("to");
  if (!from || !to) e.fail("needs 'from' and 'to'");
  Connection c{port_ref(e, *from), port_ref(e, *to)};
  e.finish();
  return c;
}

// What a source and a sink share: a name (the entry's place when none is
// given), the ports its records hold, its file and its record format.
template <class End>
End read_end(Entry& e, std::vector<PortRef> End::*ports, const char* ports_key, bool file_required) {
  // The pointer to member picks the port list to fill, Source::to or Sink::from. Members the two
  // types do not share keep their defaults, and the path is stored as written; read_source
  // resolves it afterwards.
  End end;
  end.name = e.text("name", e.name());
  end.*ports = port_list(e, ports_key);
  end.file = e.text("file", {}, file_required);
  end.format = format_of(e);
  return end;
}

Source read_source(const Model& model, const json& v, size_t i) {
  Entry e(model, v, indexed("sources", i));
  Source s = read_end(e, &Source::to, "to", true);
  s.file = input_path(model.origin, s.file);
  s.at_end = end_of(e);
  e.finish();
  return s;
}

Sink read_sink(const Model& model, const json& v, size_t i) {
  Entry e(model, v, indexed("sinks", i));
  Sink s = read_end(e, &Sink::from, "from", false);
  e.finish();
  return s;
}

// Each entry of the model's list `key`, read by `read`.
template <class T>
void read_list(const Model& model, Entry& top, const char* key, T (*read)(const Model&, const json&, size_t),
               std::vector<T>& into) {
  const json& list = list_of(top, key);
  // The index goes into the entry's name, so a fault in the third block is reported as blocks[2].
  for (size_t i = 0; i < list.size(); ++i) into.push_back(read(model, list[i], i));
}

void read_top(Model& model, Entry& top) {
  model.name = top.text("name", "Model");
  model.sample_time = top.number("sample_time", 1);
  double steps = top.number("steps", -1);
  // Looked up again to tell an absent field from a given -1: absent leaves the count unset, while
  // -1 is refused.
  if (top.find("steps")) {
    // 22 passes and 22.5 does not, as its floor is 22. The cap of 1e15 lies below 2^53, so a
    // double still holds each whole number exactly.
    if (!(steps >= 0) || steps != std::floor(steps) || steps > 1e15) top.fail("field 'steps' must be a whole number from 0 up");
    model.steps = static_cast<long>(steps);
  }
  model.checks = top.flag("checks", true);
  model.coverage = top.text("coverage");
  // Kept as any JSON value, without a look inside, so unknown fields in the notes are not refused.
  if (const json* notes = top.find("notes")) model.notes = *notes;
}

}  // namespace

Model parse_model(const std::string& text, const std::string& origin) {
  Model model;
  model.origin = origin;
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {  // a syntax error, or a number out of a double's range
    // The empty entry name leaves just the origin and a colon, as in "models/x.json: not valid
    // JSON: ...".
    throw ModelError(entry_name(model, "") + "not valid JSON: " + e.what());
  }
  {
    Entry top(model, root, "the model");
    read_top(model, top);
    read_list(model, top, "blocks", read_block, model.blocks);
    read_list(model, top, "connections", read_connection, model.connections);
    read_list(model, top, "sources", read_source, model.sources);
    read_list(model, top, "sinks", read_sink, model.sinks);
    if (top.find("inputs")) model.inputs = port_list(top, "inputs");
    top.finish();
  }
  // Called with its default, so a block of a chart the module does not hold is refused for every
  // model that comes from JSON.
  check_model(model);
  return model;
}

Model read_model_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  // Opening a directory for reading can succeed on Linux, so it is tested for separately; the
  // error code overload keeps that test from throwing.
  if (!in || std::filesystem::is_directory(path, ec))
    throw ModelError(path + ": cannot read the model file (" + (in ? "a directory" : "missing or unreadable") + ")");
  // The whole text is gathered before parsing. An empty file gives empty text, which parse_model
  // refuses as invalid JSON.
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ModelError(path + ": cannot read the model file");
  return parse_model(text.str(), path);
}

}  // namespace sim
