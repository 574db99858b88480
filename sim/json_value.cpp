/*
 * Turns an array value into a JSON object: class and size first, then the contents under keys
 * chosen by the class name. Cells and structs call to_json() again for the values they hold, so
 * nesting follows the data. A class that matches no branch yields its class and size alone.
 */
#include "sim/json_value.h"

#include <cmath>
#include <cstring>
#include <string>

namespace sim {

namespace {

using json = nlohmann::ordered_json;

// JSON has no literal for these values, and the library would write them as null.
json number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  return v;
}

template <class T>
json elements(const std::vector<unsigned char>& data) {
  json values = json::array();
  // A trailing partial element is left out: 20 bytes read as double give two values, and the last
  // 4 bytes are ignored.
  for (size_t at = 0; at + sizeof(T) <= data.size(); at += sizeof(T)) {
    T e;
    // Copied out because the byte buffer need not be aligned for T.
    std::memcpy(&e, data.data() + at, sizeof e);
    if constexpr (std::is_floating_point_v<T>) values.push_back(number(e));
    else values.push_back(e);
  }
  return values;
}

using ElementsOf = json (*)(const std::vector<unsigned char>&);
const struct { const char* cls; ElementsOf elements; } kNumericClasses[] = {
    {"double", elements<double>},   {"single", elements<float>},    {"logical", elements<bool>},
    {"int8", elements<int8_t>},     {"uint8", elements<uint8_t>},   {"int16", elements<int16_t>},
    {"uint16", elements<uint16_t>}, {"int32", elements<int32_t>},   {"uint32", elements<uint32_t>},
    {"int64", elements<int64_t>},   {"uint64", elements<uint64_t>},
};

// Each element as an object of its fields, in field order.
json struct_elements(const ArrayValue& v) {
  json elements = json::array();
  const size_t nf = v.fields.size();
  for (size_t i = 0; i < v.count(); ++i) {
    json e = json::object();
    // Items lie element by element: with 3 fields, field 1 of element 2 is item 2 * 3 + 1 = 7. An
    // index past the end of the items gives null.
    for (size_t f = 0; f < nf; ++f)
      e[v.fields[f]] = i * nf + f < v.items.size() ? to_json(v.items[i * nf + f]) : json(nullptr);
    elements.push_back(e);
  }
  return elements;
}

}  // namespace

json to_json(const ArrayValue& v) {
  json j;
  j["class"] = v.cls;
  j["size"] = v.dims;
  for (const auto& c : kNumericClasses)
    if (v.cls == c.cls) j["values"] = c.elements(v.data);
  if (v.cls == "char") j["text"] = v.text;
  if (v.cls == "cell") {
    json cells = json::array();
    for (const ArrayValue& c : v.items) cells.push_back(to_json(c));
    j["cells"] = cells;
  }
  if (v.cls == "struct") {
    j["fields"] = v.fields;
    j["elements"] = struct_elements(v);
  }
  return j;
}

json to_json(const mxArray* a) { return a ? to_json(array_value(a)) : json(nullptr); }

}  // namespace sim
