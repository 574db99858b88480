/*
 * Turns a table of argument descriptions into host arrays, passes them to the engine's command
 * entry on the shared module, and returns either the answer or the error text. The other functions
 * build char arrays and read texts, field names and error stops back, so that a test can compare
 * plain strings.
 */
#include "tests/support/command_call.h"

#include <cstring>

#include "host/mex/matlab_error.h"

#include "sim/engine.h"
#include "tests/support/module_fixture.h"

namespace testing_support {

mxArray* Arg::make() const {
  const char* fields[] = {"a"};
  switch (kind) {
    case Kind::text: return mxCreateString(text.c_str());
    case Kind::number: return mxCreateDoubleScalar(number);
    case Kind::empty: return mxCreateDoubleMatrix_730(0, 0, mxREAL);
    case Kind::structure: return mxCreateStructMatrix_730(1, 1, 1, fields);
    case Kind::cell: return mxCreateCellMatrix_700(1, 2);
  }
  return nullptr;
}

std::string Arg::describe() const {
  switch (kind) {
    // Long texts show only their size in bytes: 41 letters give <text of 41>.
    case Kind::text: return text.size() > 40 ? "<text of " + std::to_string(text.size()) + ">" : "'" + text + "'";
    case Kind::number: return std::to_string(number);
    case Kind::empty: return "[]";
    case Kind::structure: return "<struct>";
    case Kind::cell: return "<cell>";
  }
  return "?";
}

std::string describe(const std::vector<Arg>& args) {
  std::string s;
  for (const Arg& a : args) s += (s.empty() ? "" : ", ") + a.describe();
  return s;
}

Reply ask(const std::vector<Arg>& args) {
  // Owns the arguments until the call is over. The raw pointers in prhs stay good while this
  // vector grows, since only the owners move, not the arrays.
  std::vector<Owned> values;
  std::vector<const mxArray*> prhs;
  for (const Arg& a : args) {
    values.emplace_back(a.make());
    prhs.push_back(values.back().get());
  }
  Reply reply;
  try {
    reply.value.reset(sim::command(shared_module(), prhs));
  } catch (const sim::SimulationError& e) {
    reply.error = e.what();
  }
  return reply;
}

std::string text_of(const mxArray* a) {
  if (!a || !mxIsChar(a)) return "<not a text>";
  std::string s(3 * mxGetNumberOfElements(a) + 1, '\0');  // UTF-8: at most 3 bytes per code unit
  mxGetString_730(a, s.data(), s.size());
  // Cuts the unused room at the first null byte, so a text with an embedded null ends there.
  s.resize(std::strlen(s.c_str()));
  return s;
}

mxArray* char_array(const std::u16string& units) {
  mxArray* a = mxCreateNumericMatrix_730(1, units.size(), mxCHAR_CLASS, mxREAL);
  // Copied unit by unit without conversion, so unpaired surrogates reach the array as they are.
  if (!units.empty()) std::memcpy(mxGetData(a), units.data(), units.size() * sizeof(mxChar));
  return a;
}

std::vector<std::string> field_names(const mxArray* s) {
  std::vector<std::string> names;
  for (int f = 0; f < mxGetNumberOfFields(s); ++f) names.emplace_back(mxGetFieldNameByNumber(s, f));
  return names;
}

std::string stop_text(const std::function<void()>& f) {
  try {
    f();
  } catch (const host::MatlabError& e) {
    return e.text;
  }
  return "<no stop>";
}

}  // namespace testing_support
