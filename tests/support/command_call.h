// Command-road calls written as tables: each argument as a case names it,
// the call made through the engine on the shared module, the reply owned.
#pragma once

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "mx_array.h"

namespace testing_support {

struct Destroy {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using Owned = std::unique_ptr<mxArray, Destroy>;

struct Arg {
  enum class Kind { text, number, empty, structure, cell };
  Arg(const char* t) : kind(Kind::text), text(t) {}
  Arg(std::string t) : kind(Kind::text), text(std::move(t)) {}
  Arg(double v) : kind(Kind::number), number(v) {}
  Arg(int v) : kind(Kind::number), number(v) {}
  static Arg empty() { return Arg(Kind::empty); }
  static Arg structure() { return Arg(Kind::structure); }
  static Arg cell() { return Arg(Kind::cell); }

  mxArray* make() const;
  std::string describe() const;

  Kind kind;
  std::string text;
  double number = 0;

 private:
  explicit Arg(Kind k) : kind(k) {}
};

std::string describe(const std::vector<Arg>& args);

struct Reply {
  std::string error;  // the MATLAB error, empty when answered
  Owned value;        // the answer in plhs[0], may be null
};

// One call of the command road; the arguments are destroyed after it.
Reply ask(const std::vector<Arg>& args);

// The text of a char array, "<not a text>" for anything else.
std::string text_of(const mxArray* a);
// A char array holding these UTF-16 code units.
mxArray* char_array(const std::u16string& units);
// The text of the MATLAB error or error stop that `f` ends with, or "<no stop>".
std::string stop_text(const std::function<void()>& f);
std::vector<std::string> field_names(const mxArray* s);

}  // namespace testing_support
