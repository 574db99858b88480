// The host's struct-text decoder: each line of the fuzz bytes is decoded as
// "sf" "mxDecode" decodes it, zero bytes and all; when every line decodes,
// the lines are joined as the run-time's struct array decoding joins the
// texts of a chart's description; otherwise the join is asked for a count
// that the first byte gives, so that its refusals are tried too. Whatever
// the texts hold, nothing stays behind in the host.
#include <string>
#include <vector>

#include "fuzz/target.h"
#include "host/functions/host_functions.h"
#include "host/mex/matlab_error.h"
#include "sf_runtime.h"

namespace {

constexpr size_t kMaxJoinedTexts = 8;

std::vector<std::string> lines_of(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back() += static_cast<char>(data[i]);
  }
  return lines;
}

// The element count of the decoded text, or -1 when it does not decode.
long decoded_count(const std::string& text) {
  try {
    mxArray* a = host::decode_encoded_struct_array(text);
    if (!mxIsStruct(a)) fuzz::finding("struct text: a decoded text is not a struct array");
    long n = static_cast<long>(mxGetNumberOfElements(a));
    mxDestroyArray(a);
    return n;
  } catch (const host::MatlabError& e) {
    if (e.text.empty()) fuzz::finding("struct text: a refused text gave an empty error text");
    return -1;
  }
}

void join(const std::vector<std::string>& lines, long entries) {
  std::vector<const char*> texts;
  for (const std::string& l : lines) texts.push_back(l.c_str());
  try {
    mxArray* joined = sf_decode_struct_array(texts.data(), static_cast<int>(texts.size()), static_cast<int>(entries));
    if (static_cast<long>(mxGetNumberOfElements(joined)) != entries)
      fuzz::finding("struct text: the joined array holds another count of entries than was asked for");
    mxDestroyArray(joined);
  } catch (const host::MatlabError& e) {
    if (e.text.empty()) fuzz::finding("struct text: a refused join gave an empty error text");
  }
}

int run_struct_text(const uint8_t* data, size_t size) {
  fuzz::LiveValues before = fuzz::LiveValues::now();
  {
    std::vector<std::string> lines = lines_of(data, size);
    long total = 0;
    bool all_decode = true;
    for (const std::string& l : lines) {
      long n = decoded_count(l);
      all_decode = all_decode && n >= 0;
      total += n > 0 ? n : 0;
    }
    if (lines.size() <= kMaxJoinedTexts) join(lines, all_decode ? total : (size ? data[0] : 0));
  }
  fuzz::expect_back_at(before, "struct text");
  return 0;
}

}  // namespace

BRIMLOW_FUZZ_TARGET(struct_text, run_struct_text)
