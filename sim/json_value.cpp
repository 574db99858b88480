#include "sim/json_value.h"

#include <cmath>
#include <cstring>
#include <string>

namespace sim {

namespace {

using json = nlohmann::ordered_json;

json number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  return v;
}

template <class T>
json elements(const mxArray* a) {
  json values = json::array();
  const T* p = static_cast<const T*>(mxGetData(a));
  for (mwSize i = 0; p && i < mxGetNumberOfElements(a); ++i) {
    if constexpr (std::is_floating_point_v<T>) values.push_back(number(p[i]));
    else if constexpr (std::is_same_v<T, bool>) values.push_back(p[i]);
    else values.push_back(p[i]);
  }
  return values;
}

json text_of(const mxArray* a) {
  std::string s;
  const auto* p = static_cast<const mxChar*>(mxGetData(a));
  for (mwSize i = 0; p && i < mxGetNumberOfElements(a); ++i) s.push_back(static_cast<char>(p[i]));
  return s;
}

json size_of(const mxArray* a) {
  json size = json::array();
  for (mwSize i = 0; i < mxGetNumberOfDimensions(a); ++i) size.push_back(mxGetDimensions(a)[i]);
  return size;
}

}  // namespace

json to_json(const mxArray* a) {
  if (!a) return nullptr;
  json j;
  j["class"] = mxGetClassName(a);
  j["size"] = size_of(a);
  switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: j["values"] = elements<double>(a); break;
    case mxSINGLE_CLASS: j["values"] = elements<float>(a); break;
    case mxLOGICAL_CLASS: j["values"] = elements<bool>(a); break;
    case mxINT8_CLASS: j["values"] = elements<int8_t>(a); break;
    case mxUINT8_CLASS: j["values"] = elements<uint8_t>(a); break;
    case mxINT16_CLASS: j["values"] = elements<int16_t>(a); break;
    case mxUINT16_CLASS: j["values"] = elements<uint16_t>(a); break;
    case mxINT32_CLASS: j["values"] = elements<int32_t>(a); break;
    case mxUINT32_CLASS: j["values"] = elements<uint32_t>(a); break;
    case mxINT64_CLASS: j["values"] = elements<int64_t>(a); break;
    case mxUINT64_CLASS: j["values"] = elements<uint64_t>(a); break;
    case mxCHAR_CLASS: j["text"] = text_of(a); break;
    case mxCELL_CLASS: {
      json cells = json::array();
      for (mwSize i = 0; i < mxGetNumberOfElements(a); ++i) cells.push_back(to_json(mxGetCell_700(a, i)));
      j["cells"] = cells;
      break;
    }
    case mxSTRUCT_CLASS: {
      json fields = json::array();
      for (int f = 0; f < mxGetNumberOfFields(a); ++f) fields.push_back(mxGetFieldNameByNumber(a, f));
      j["fields"] = fields;
      json elements = json::array();
      for (mwSize i = 0; i < mxGetNumberOfElements(a); ++i) {
        json e = json::object();
        for (int f = 0; f < mxGetNumberOfFields(a); ++f)
          e[mxGetFieldNameByNumber(a, f)] = to_json(mxGetFieldByNumber_730(a, i, f));
        elements.push_back(e);
      }
      j["elements"] = elements;
      break;
    }
    default: break;
  }
  return j;
}

}  // namespace sim
