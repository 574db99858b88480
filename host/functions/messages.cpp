// "message", "error" and "lasterr": message identifiers become message
// values (a struct of identifier and text) that "error" raises.
#include <cstring>
#include "owned_array.h"

#include "host/functions/host_functions.h"
#include "host/functions/named_functions.h"
#include "host/mex/matlab_error.h"
#include "host/mex/mex_call.h"

namespace host {

namespace {

struct CatalogEntry {
  const char* identifier;
  const char* text;  // %1 stands for the first argument
};

const CatalogEntry kCatalog[] = {
    {"Coder:MATLAB:rand_invalidTwisterState", "The twister state is invalid."},
    {"Coder:toolbox:power_domainError",
     "Domain error. To compute complex results from real x, use 'power(complex(x),y)'."},
    {"Coder:toolbox:int_forloop_overflow",
     "The loop variable of class %1 might overflow on the last iteration of the for loop."},
    {"Coder:MATLAB:typecastc_notEnoughInputElements", "Too few input values to make output type."},
};

const char* kMessageFields[] = {"identifier", "text"};

}  // namespace

// The identifier always ends the result in parentheses. With "Coder:toolbox:int_forloop_overflow"
// and the argument "int8", the text reads "The loop variable of class int8 might overflow ..."
// followed by the identifier. An identifier that is not in the catalogue keeps the general
// sentence built first.
std::string catalog_message(const std::string& identifier, const std::string* args, int nargs) {
  std::string text = "Error with identifier " + identifier + ".";
  for (const CatalogEntry& e : kCatalog) {
    if (identifier == e.identifier) text = e.text;
  }
  size_t at = text.find("%1");
  // Only the first %1 is replaced. With no argument it is removed, and the nargs test keeps
  // args[0] from being read when the list is empty.
  if (at != std::string::npos) text.replace(at, 2, nargs > 0 ? args[0] : "");
  return text + " (" + identifier + ")";
}

void fn_message(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  std::string identifier = text_argument("message", nrhs, prhs, 0);
  std::vector<std::string> args;
  // Inputs after the identifier shift down by one, so prhs[1] becomes args[0] and fills %1. An
  // input that is not text raises an error before the struct is created.
  for (int i = 1; i < nrhs; ++i) args.push_back(text_argument("message", nrhs, prhs, i));
  OwnedArray m(mxCreateStructMatrix_730(1, 1, 2, kMessageFields));
  mxSetField_730(m.get(), 0, "identifier", mxCreateString(identifier.c_str()));
  mxSetField_730(m.get(), 0, "text", mxCreateString(catalog_message(identifier, args.data(), (int)args.size()).c_str()));
  if (nlhs >= 1) plhs[0] = m.release();
}

void fn_error(int, mxArray*[], int nrhs, mxArray* prhs[]) {
  // A struct from "message" raises its own text and identifier. A struct without both char fields
  // falls through to the last line, where text_argument rejects it with "host:badArgument".
  if (nrhs >= 1 && prhs[0] && mxIsStruct(prhs[0])) {
    mxArray* id = mxGetField_700(prhs[0], 0, "identifier");
    mxArray* text = mxGetField_700(prhs[0], 0, "text");
    if (id && text && mxIsChar(id) && mxIsChar(text)) {
      // The order follows the MatlabError constructor, which takes the text first and the
      // identifier second.
      mxArray* args[] = {text, id};
      throw MatlabError(text_argument("error", 2, args, 0), text_argument("error", 2, args, 1));
    }
  }
  throw MatlabError(text_argument("error", nrhs, prhs, 0));
}

void fn_lasterr(int nlhs, mxArray* plhs[], int, mxArray*[]) {
  if (nlhs >= 1) plhs[0] = mxCreateString(last_error().c_str());
}

}  // namespace host
