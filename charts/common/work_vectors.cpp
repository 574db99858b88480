/*
 * Registers a block's data work vectors, reports how they differ from the chart's, and checks the
 * persistent variables against code generation. Registration decodes the definition's text list
 * and sets a type and width for each element. When the chart later binds the vectors, the quick
 * comparison in the header calls in here only if it finds a difference or cannot pair the list up.
 * The check of persistent variables compares four checksum words, and only under code generation
 * or external mode.
 */
#include "charts/common/work_vectors.h"

#include <cstring>

#include "charts/common/definition_builders.h"
#include "owned_array.h"
#include "sf_runtime.h"
#include "truncate.h"

namespace chart {
namespace {

// Searches the type numbers in order; those without a name are skipped, and a name that matches
// none stops.
DTypeId type_named(const char* name) {
  for (int t = 0; t < SS_TYPE_COUNT; ++t) {
    const char* known = type_name(static_cast<DTypeId>(t));
    if (known && std::strcmp(name, known) == 0) return static_cast<DTypeId>(t);
  }
  sf_error_stop("Stateflow Internal Error: \nUnknown work vector type '%s'.\n", name);
}

// Keeps a null name out of the "%s" of the error text.
const char* name_of_type(DTypeId type) {
  const char* name = type_name(type);
  return name ? name : "an unknown type";
}

// The product of the dimensions: a size of [2 3] gives 6. A missing or empty size means a single
// element.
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

void refuse_work_vector(int index, int count) {
  sf_error_stop("Stateflow Internal Error: \nThe block has %d work vectors; work vector %d was asked for.\n", count, index);
}

// Returns when all agree, which lets a list that is short or of odd length pass after the slow
// comparison. Vectors beyond the chart's own are ignored.
void stop_on_work_vector_difference(const ChartDefinition& def, SimStruct* S, const ssDWorkTable& table) {
  const auto n = static_cast<int>(def.work_vectors.size());
  // Vectors count from 0, so the first missing one has the count as its index: a block with 4
  // lacks vector 4.
  if (table.count < n) refuse_work_vector(table.count, table.count);
  const ssDWorkShape* registered = table.shapes;
  for (int i = 0; i < n; ++i) {
    const WorkVectorData& expected = def.work_vectors[static_cast<size_t>(i)];
    if (registered[i].type == expected.type && registered[i].width == expected.width) continue;
    sf_error_stop(
        "Stateflow Internal Error: \nWork vector %d of block '%s' (chart %d of %s) is %s of width %d; the chart "
        "expects %s of width %d.\nRegister the work vectors that the chart declares.\n",
        i, ssGetPath(S), def.chart_file_number, def.machine, name_of_type(registered[i].type), registered[i].width,
        name_of_type(expected.type), expected.width);
  }
}

void register_work_vectors(const ChartDefinition& def, SimStruct* S) {
  host::OwnedArray list(sf_decode_struct_array(def.work_vector_texts.data(),
                                               static_cast<int>(def.work_vector_texts.size()),
                                               static_cast<int>(def.work_vectors.size())));
  int n = static_cast<int>(mxGetNumberOfElements(list.get()));
  // The number comes first, since the types and widths below are set by index within it.
  ssSetNumDWork(S, n);
  for (int i = 0; i < n; ++i) {
    const mxArray* type = mxGetField_700(list.get(), i, "type");
    char name[32] = "";
    if (type) mxGetString_730(type, name, sizeof name);
    // Ends the name even if the copy was cut off, leaving at most 31 characters.
    name[sizeof name - 1] = '\0';
    ssSetDWorkDataType(S, i, type_named(name));
    ssSetDWorkWidth(S, i, width_of(mxGetField_700(list.get(), i, "size")));
  }
}

void check_persistent_variables(const ChartSpec& chart_spec, SimStruct* S) {
  if (!sf_is_generating_code(S) && !sf_is_external_mode(S)) return;
  const ChartDefinition& def = *chart_spec.def;
  mxArray* info = chart_spec.machine->load_optimization_info();
  host::OwnedArray words(sf_optim_info_array(S, info, def.chart_file_number, def.specialization_key, "dworkChecksum"));
  // Without a recorded checksum there is nothing to compare.
  if (!words.get()) return;
  const double* p = mxGetPr(words.get());
  mwSize n = mxGetNumberOfElements(words.get());
  for (int i = 0; i < 4; ++i) {
    // Words that are absent count as 0: with three recorded, the fourth matches only if the
    // definition's is 0 too.
    uint32_t word = p && static_cast<mwSize>(i) < n ? host::truncate_to_uint32_mod(p[i]) : 0;
    if (word != def.persistent_words[i]) sf_error_stop("%s", kPersistentMismatch);
  }
}

}  // namespace chart
