// Struct array decoding: encoded texts of up to ten entries each, decoded one
// by one through "sf" "mxDecode", joined into one 1-by-n struct array. The
// joined array takes the first text's fields, copied by name from every text;
// a text that lacks one of them is as wrong as one that does not decode.
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sf_runtime.h"

namespace {

struct ArrayDestroyer {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using ArrayPtr = std::unique_ptr<mxArray, ArrayDestroyer>;

const char kDecodeError[] = "Stateflow Internal Error: \nError calling 'mxDecode' for encoded struct array.\n";

[[noreturn]] void decode_failed() { sf_error_stop("%s", kDecodeError); }

ArrayPtr decode_text(const char* text) {
  if (!text) decode_failed();
  ArrayPtr request(mxCreateString("mxDecode"));
  ArrayPtr encoded(mxCreateString(text));
  mxArray* in[] = {request.get(), encoded.get()};
  mxArray* out = nullptr;
  int failed = sf_mex_call("sf", 1, &out, 2, in);
  ArrayPtr decoded(out);
  if (failed || !decoded || !mxIsStruct(decoded.get())) decode_failed();
  return decoded;
}

std::vector<const char*> field_names(const mxArray* s) {
  std::vector<const char*> names;
  for (int f = 0; f < mxGetNumberOfFields(s); ++f) names.push_back(mxGetFieldNameByNumber(s, f));
  return names;
}

// Where each field of `joined` lies in `part`, found through a hash map of
// the part's names, so that many fields cost time in proportion to their
// count; a field the part lacks is as wrong as a text that does not decode.
std::vector<int> source_fields(const mxArray* joined, const mxArray* part) {
  std::unordered_map<std::string_view, int> by_name;
  for (int f = 0; f < mxGetNumberOfFields(part); ++f) by_name.emplace(mxGetFieldNameByNumber(part, f), f);
  std::vector<int> sources;
  for (int f = 0; f < mxGetNumberOfFields(joined); ++f) {
    auto it = by_name.find(mxGetFieldNameByNumber(joined, f));
    if (it == by_name.end()) decode_failed();
    sources.push_back(it->second);
  }
  return sources;
}

// Copies every entry of `part` into `joined` from entry `first` on.
void copy_entries(mxArray* joined, size_t first, const mxArray* part) {
  if (mxGetNumberOfElements(part) == 0) return;
  std::vector<int> sources = source_fields(joined, part);
  for (size_t e = 0; e < mxGetNumberOfElements(part); ++e) {
    for (size_t f = 0; f < sources.size(); ++f) {
      const mxArray* v = mxGetFieldByNumber_730(part, e, sources[f]);
      mxSetFieldByNumber_730(joined, first + e, static_cast<int>(f), v ? mxDuplicateArray(v) : nullptr);
    }
  }
}

}  // namespace

extern "C" mxArray* sf_decode_struct_array(const char* const* texts, int ntexts, int entries) {
  if (ntexts < 0 || entries < 0 || (ntexts > 0 && !texts)) decode_failed();
  std::vector<ArrayPtr> parts;
  size_t total = 0;
  for (int k = 0; k < ntexts; ++k) {
    parts.push_back(decode_text(texts[k]));
    total += mxGetNumberOfElements(parts.back().get());
  }
  if (total != static_cast<size_t>(entries)) decode_failed();
  std::vector<const char*> names;
  if (!parts.empty()) names = field_names(parts.front().get());
  ArrayPtr joined(mxCreateStructMatrix_730(1, total, static_cast<int>(names.size()), names.data()));
  size_t first = 0;
  for (ArrayPtr& part : parts) {
    copy_entries(joined.get(), first, part.get());
    first += mxGetNumberOfElements(part.get());
    part.reset();
  }
  return joined.release();
}
