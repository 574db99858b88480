// The host's two ways out of a call: a MATLAB error (mexErrMsgTxt, a failed
// untrapped call) and the chart run-time's error stop, which is a MATLAB
// error that a guarded method catches. Module code never catches either.
#pragma once

#include <exception>
#include <string>

namespace host {

struct MatlabError : std::exception {
  MatlabError(std::string text_, std::string identifier_ = {});
  ~MatlabError() override;
  const char* what() const noexcept override { return text.c_str(); }
  std::string text;
  std::string identifier;
};

struct ErrorStop : MatlabError {
  using MatlabError::MatlabError;
  ~ErrorStop() override;
};

}  // namespace host
