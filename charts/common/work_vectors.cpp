#include "charts/common/work_vectors.h"

#include <cstring>

#include "owned_array.h"
#include "truncate.h"
#include "sf_runtime.h"

namespace chart {
namespace {


DTypeId type_named(const char* name) {
  static const struct { const char* name; DTypeId type; } kTypes[] = {
      {"double", SS_DOUBLE}, {"single", SS_SINGLE}, {"int8", SS_INT8},     {"uint8", SS_UINT8},
      {"int16", SS_INT16},   {"uint16", SS_UINT16}, {"int32", SS_INT32},   {"uint32", SS_UINT32},
      {"boolean", SS_BOOLEAN}};
  for (const auto& t : kTypes) {
    if (std::strcmp(name, t.name) == 0) return t.type;
  }
  sf_error_stop("Stateflow Internal Error: \nUnknown work vector type '%s'.\n", name);
}

int width_of(const mxArray* size) {
  if (!size || mxIsEmpty(size)) return 1;
  const double* p = mxGetPr(size);
  if (!p) sf_error_stop("%s", "Stateflow Internal Error: \nA work vector size is not numeric.\n");
  int width = 1;
  for (mwSize i = 0; i < mxGetNumberOfElements(size); ++i) width *= host::truncate_to_int32(p[i]);
  return width;
}

constexpr const char* kPersistentMismatch =
    "Code generation and simulation targets registered different sets of persistent variables for the block. "
    "External or Rapid Accelerator mode simulation requires code generation and simulation targets to register "
    "the same set of persistent variables for this block. This discrepancy is typically caused by MATLAB "
    "functions that have different code paths for simulation and code generation targets where these code "
    "paths define different sets of persistent variables. Please identify these code paths in the offending "
    "block and rewrite the MATLAB code so that the set of persistent variables is the same between simulation "
    "and code generation.";

}  // namespace

void register_work_vectors(const ChartSpec& def, SimStruct* S) {
  host::OwnedArray list(sf_decode_struct_array(def.dwork_texts.data(), static_cast<int>(def.dwork_texts.size()),
                                               def.dwork_count));
  int n = static_cast<int>(mxGetNumberOfElements(list.get()));
  ssSetNumDWork(S, n);
  for (int i = 0; i < n; ++i) {
    const mxArray* type = mxGetField_700(list.get(), i, "type");
    char name[32] = "";
    if (type) mxGetString_730(type, name, sizeof name);
    name[sizeof name - 1] = '\0';
    ssSetDWorkDataType(S, i, type_named(name));
    ssSetDWorkWidth(S, i, width_of(mxGetField_700(list.get(), i, "size")));
  }
}

void check_persistent_variables(const ChartSpec& def, SimStruct* S) {
  if (!sf_is_generating_code(S) && !sf_is_external_mode(S)) return;
  mxArray* info = def.machine->load_optimization_info();
  host::OwnedArray words(sf_optim_info_array(S, info, def.chart_file_number, def.specialization_key, "dworkChecksum"));
  if (!words.get()) return;
  const double* p = mxGetPr(words.get());
  mwSize n = mxGetNumberOfElements(words.get());
  for (int i = 0; i < 4; ++i) {
    uint32_t word = p && static_cast<mwSize>(i) < n ? host::truncate_to_uint32_mod(p[i]) : 0;
    if (word != def.persistent_words[i]) sf_error_stop("%s", kPersistentMismatch);
  }
}

}  // namespace chart
