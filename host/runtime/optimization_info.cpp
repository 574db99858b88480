// Queries of a machine's optimisation info, each one call of "sf"
// "Private" "rtw_optimization_info", and what the run-time does with the
// answers under code generation.
#include <string>

#include "host/block/block_record.h"
#include "truncate.h"
#include "host/mex/mex_call.h"
#include "sf_runtime.h"

namespace {

// Returns an answer that is never null and that the caller must destroy. Missing info, a failed
// call and a null answer each end in an error stop.
mxArray* query(const mxArray* info, int chart, const char* key, const char* property) {
  if (!info) sf_error_stop("Stateflow Internal Error: \nNo optimization info for property '%s'.\n", property);
  // The info is duplicated so that all six arguments belong to this function and one loop can free
  // them.
  mxArray* args[] = {mxCreateString("Private"), mxCreateString("rtw_optimization_info"), mxDuplicateArray(info),
                     mxCreateDoubleScalar(chart), mxCreateString(key ? key : ""), mxCreateString(property)};
  mxArray* answer = nullptr;
  int failed = sf_mex_call("sf", 1, &answer, 6, args);
  // Freed before the result is checked, because the error stop below throws and would skip it.
  for (mxArray* a : args) mxDestroyArray(a);
  if (failed || !answer) {
    mxDestroyArray(answer);
    sf_error_stop("Stateflow Internal Error: \nError calling 'rtw_optimization_info' for property '%s'.\n", property);
  }
  return answer;
}

void note(SimStruct* S, const std::string& text) { S->codegen_notes.push_back(text); }

// The generated code's work vectors come as "dworkInfo": pairs of element
// type and width, which the block gets as its work vectors.
void register_generated_work_vectors(SimStruct* S, const mxArray* dwork_info) {
  const double* p = mxGetPr(dwork_info);
  // Halving drops an unpaired last element: 5 elements make 2 pairs.
  mwSize n = mxGetNumberOfElements(dwork_info) / 2;
  // Without a single pair, the block's number of work vectors is left as it was.
  if (!p || n == 0) return;
  ssSetNumDWork(S, static_cast<int>(n));
  for (mwSize i = 0; i < n; ++i) {
    // Type and width alternate, so {0, 3, 8, 1} gives vector 0 type 0 and width 3, and vector 1
    // type 8 and width 1.
    ssSetDWorkDataType(S, static_cast<int>(i), static_cast<DTypeId>(host::truncate_to_int32(p[2 * i])));
    ssSetDWorkWidth(S, static_cast<int>(i), host::truncate_to_int32(p[2 * i + 1]));
  }
}

}  // namespace

extern "C" {

double sf_optim_info_number(SimStruct*, const mxArray* info, int chart, const char* key, const char* property) {
  mxArray* answer = query(info, chart, key, property);
  // An empty answer reads as 0, so the caller cannot tell it from a real 0.
  double v = mxIsEmpty(answer) ? 0.0 : mxGetScalar(answer);
  mxDestroyArray(answer);
  return v;
}

// Null stands for an empty answer; any other array passes to the caller, who has to destroy it.
mxArray* sf_optim_info_array(SimStruct*, const mxArray* info, int chart, const char* key, const char* property) {
  mxArray* answer = query(info, chart, key, property);
  if (mxIsEmpty(answer)) {
    mxDestroyArray(answer);
    return nullptr;
  }
  return answer;
}

void sf_mark_expressionable_inputs(SimStruct* S, const mxArray* info, int chart, const char* key, int count) {
  mxArray* answer = query(info, chart, key, "expressionable_inputs");
  // The note holds the caller's count, then the answer's number of elements: a count of 3 with a
  // two-element answer gives "expressionable_inputs 3: 2".
  note(S, "expressionable_inputs " + std::to_string(count) + ": " + std::to_string(mxGetNumberOfElements(answer)));
  mxDestroyArray(answer);
}

void sf_mark_reusable_outputs(SimStruct* S, const mxArray* info, int chart, const char* key, int count) {
  mxArray* answer = query(info, chart, key, "reusable_outputs");
  note(S, "reusable_outputs " + std::to_string(count) + ": " + std::to_string(mxGetNumberOfElements(answer)));
  mxDestroyArray(answer);
}

void sf_register_codegen_dwork_info(SimStruct* S, const mxArray* info, int chart, const char* key) {
  mxArray* dwork_info = query(info, chart, key, "dworkInfo");
  register_generated_work_vectors(S, dwork_info);
  mxDestroyArray(dwork_info);
  // These answers are discarded, but a query that fails still stops the registration.
  for (const char* property : {"machineDataVarInfo", "RegisterMachineParentedDataDwork", "requiredStackSize"}) {
    mxDestroyArray(query(info, chart, key, property));
  }
  // Set only after every query has succeeded, so an error stop on the way leaves the flag as it
  // was.
  S->codegen_dwork_registered = true;
  note(S, "codegen dwork registered");
}

void sf_free_codegen_dwork_info(SimStruct* S) {
  if (S->codegen_dwork_registered) note(S, "codegen dwork released");
  // Clearing the flag means a second call adds no further release note.
  S->codegen_dwork_registered = false;
}

}  // extern "C"
