// "sf": the run-time's own requests. "Private"
// "preload_infomatman_for_rtw_optimization_info" hands out a machine's
// optimisation info, "Private" "rtw_optimization_info" answers one property
// of it, and "mxDecode" turns an encoded struct-array text into the array.
#include "host/functions/host_functions.h"
#include "owned_array.h"
#include "host/functions/named_functions.h"
#include "host/functions/optim_info.h"
#include "host/mex/matlab_error.h"

namespace host {

// The record is created on the first call and shared from then on. Callers get a reference, so a
// changed answer or flag affects later "sf" requests.
OptimInfo& optim_info() {
  static OptimInfo info;
  return info;
}

namespace {

const char* kInfoFields[] = {"machine", "mainMachine"};

mxArray* preload(int nrhs, mxArray* prhs[]) {
  // Inputs 0 and 1 hold "Private" and the request name, so the machine names start at 2.
  std::string machine = text_argument("sf", nrhs, prhs, 2);
  std::string main_machine = text_argument("sf", nrhs, prhs, 3);
  // Counted before the failure test, so a request made to fail still counts, while one with a bad
  // machine name does not.
  ++optim_info().preload_requests;
  if (optim_info().fail_preload) throw MatlabError("The optimization information of " + machine + " is unavailable.");
  OwnedArray info(mxCreateStructMatrix_730(1, 1, 2, kInfoFields));
  mxSetField_730(info.get(), 0, "machine", mxCreateString(machine.c_str()));
  mxSetField_730(info.get(), 0, "mainMachine", mxCreateString(main_machine.c_str()));
  return info.release();
}

// ("Private", "rtw_optimization_info", info, chart, key, property)
mxArray* property(int nrhs, mxArray* prhs[]) {
  // Six inputs are required, but the chart and key are not read, since the answer depends on the
  // property alone.
  if (nrhs < 6 || !prhs[2] || !mxIsStruct(prhs[2]))
    throw MatlabError("sf: rtw_optimization_info needs the optimization info, a chart, a key and a property.");
  std::string name = text_argument("sf", nrhs, prhs, 5);
  auto it = optim_info().answers.find(name);
  // An unknown property and one with an empty list both give a 0x0 array. "requiredStackSize"
  // starts as {0} and so gives a 1x1 array holding 0, which is a different answer.
  if (it == optim_info().answers.end() || it->second.empty()) return mxCreateDoubleMatrix_730(0, 0, mxREAL);
  mxArray* a = mxCreateDoubleMatrix_730(1, it->second.size(), mxREAL);
  double* p = mxGetPr(a);
  for (size_t i = 0; i < it->second.size(); ++i) p[i] = it->second[i];
  return a;
}

}  // namespace

void fn_sf(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  std::string request = text_argument("sf", nrhs, prhs, 0);
  // Each branch either sets the answer or throws, so it is no longer the initial null when the end
  // is reached.
  mxArray* answer = nullptr;
  if (request == "mxDecode") {
    answer = decode_encoded_struct_array(text_argument("sf", nrhs, prhs, 1));
  } else if (request == "Private") {
    std::string what = text_argument("sf", nrhs, prhs, 1);
    if (what == "preload_infomatman_for_rtw_optimization_info") answer = preload(nrhs, prhs);
    else if (what == "rtw_optimization_info") answer = property(nrhs, prhs);
    else throw MatlabError("sf: unknown private request '" + what + "'.");
  } else {
    throw MatlabError("sf: unknown request '" + request + "'.");
  }
  // The request runs even when no output is wanted. The answer then has no receiver and is
  // destroyed here; otherwise the caller takes it over.
  if (nlhs >= 1) plhs[0] = answer;
  else mxDestroyArray(answer);
}

}  // namespace host
