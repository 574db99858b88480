// "sfprivate" "chart_simctx_raw2high" and "chart_simctx_high2raw": a
// chart's raw snapshot (a cell of elements in layout order) and the form a
// user reads, one struct per block:
//   chartChecksum  the chart's four checksum numbers
//   items          one struct per element, in layout order: type ("output",
//                  "persistent" or "activity"), source (the data identifier),
//                  name, value (the element with its own class and size)
//   description    the chart's snapshot description
// Each conversion is the exact inverse of the other.
#include <cstring>
#include <string>

#include "owned_array.h"
#include "host/arrays/text_encoding.h"
#include "host/block/block_record.h"
#include "host/functions/host_functions.h"
#include "host/functions/named_functions.h"
#include "host/mex/matlab_error.h"

namespace host {

namespace {


// Converts a chart's state between a cell of bare elements and a labelled struct, with the
// snapshot description's varInfo as the guide for both directions. Entry i of varInfo describes
// element i of the cell and item i of the struct, so counts are checked before either loop runs.
// sim_state_form picks the direction. Inputs are only borrowed: whatever goes into a result is
// newly made or duplicated. Results are built inside an OwnedArray, so a refusal halfway frees
// what was built so far.
const char* kFormFields[] = {"chartChecksum", "items", "description"};
const char* kItemFields[] = {"type", "source", "name", "value"};

[[noreturn]] void refuse(const std::string& why) {
  throw MatlabError("sfprivate: " + why, "sfprivate:badSimState");
}

// Reads the first element only, and the result is borrowed from s. A null, a non-struct and an
// empty struct array are all refused with the same message as an absent field.
const mxArray* field(const mxArray* s, const char* name, const char* what) {
  const mxArray* f = s && mxIsStruct(s) && mxGetNumberOfElements(s) >= 1 ? mxGetField_700(s, 0, name) : nullptr;
  if (!f) refuse(std::string(what) + " has no field '" + name + "'.");
  return f;
}

const mxArray* var_info(const mxArray* description) {
  const mxArray* v = field(description, "varInfo", "the snapshot description");
  if (!mxIsStruct(v)) refuse("the snapshot description's varInfo is not a struct array.");
  return v;
}

// The comparison is exact, so any other code gives "unknown"; raw_to_high passes 0 for an absent
// type and lands there too.
const char* kind_name(double type) {
  if (type == 1) return "output";
  if (type == 4) return "persistent";
  if (type == 8) return "activity";
  return "unknown";
}

mxArray* raw_to_high(const mxArray* raw, const mxArray* description) {
  const mxArray* vars = var_info(description);
  size_t n = mxGetNumberOfElements(vars);
  if (!raw || !mxIsCell(raw) || mxGetNumberOfElements(raw) != n)
    refuse("the raw snapshot must be a cell of " + std::to_string(n) + " elements.");
  host::OwnedArray form(mxCreateStructMatrix_730(1, 1, 3, kFormFields));
  // The copy is needed because the description keeps its own field, and a value set into a struct
  // belongs to that struct.
  mxSetField_730(form.get(), 0, "chartChecksum",
                 mxDuplicateArray(field(description, "chartChecksum", "the snapshot description")));
  mxArray* items = mxCreateStructMatrix_730(n, 1, 4, kItemFields);
  // Attached before it is filled, so form already owns items if a later step throws; the pointer
  // stays usable for the loop.
  mxSetField_730(form.get(), 0, "items", items);
  for (size_t i = 0; i < n; ++i) {
    const mxArray* type = mxGetField_700(vars, i, "type");
    const mxArray* source = mxGetField_700(vars, i, "srcId");
    const mxArray* element = mxGetCell_700(raw, i);
    mxSetField_730(items, i, "type", mxCreateString(kind_name(type ? mxGetScalar(type) : 0)));
    mxSetField_730(items, i, "source", mxCreateDoubleScalar(source ? mxGetScalar(source) : 0));
    mxSetField_730(items, i, "name", mxCreateString(utf8_text_of(mxGetField_700(vars, i, "name")).c_str()));
    // An unset cell becomes an empty 0-by-0 double, so the item still has a value, which
    // high_to_raw insists on.
    mxSetField_730(items, i, "value", element ? mxDuplicateArray(element) : mxCreateDoubleMatrix_730(0, 0, mxREAL));
  }
  mxSetField_730(form.get(), 0, "description", mxDuplicateArray(description));
  return form.release();
}

// Compares bit patterns, not numeric values: four checksums are 32 equal bytes or no match, and 0
// differs from -0. Only the element count matters, so a 1-by-4 matches a 4-by-1. Two empty double
// arrays match without their data being read.
bool same_numbers(const mxArray* a, const mxArray* b) {
  if (!a || !b || !mxIsDouble(a) || !mxIsDouble(b) || mxGetNumberOfElements(a) != mxGetNumberOfElements(b)) return false;
  return mxGetNumberOfElements(a) == 0 ||
         std::memcmp(mxGetPr(a), mxGetPr(b), 8 * mxGetNumberOfElements(a)) == 0;
}

mxArray* high_to_raw(const mxArray* form, const mxArray* description) {
  const mxArray* vars = var_info(description);
  size_t n = mxGetNumberOfElements(vars);
  // Checked before any item is read, so a state from another chart is refused for that reason and
  // not for a count or name that happens to differ.
  if (!same_numbers(field(form, "chartChecksum", "the simulation state"),
                    field(description, "chartChecksum", "the snapshot description")))
    refuse("the simulation state belongs to another chart (its chartChecksum differs).");
  const mxArray* items = field(form, "items", "the simulation state");
  if (!mxIsStruct(items) || mxGetNumberOfElements(items) != n)
    refuse("the simulation state must hold " + std::to_string(n) + " items.");
  host::OwnedArray raw(mxCreateCellMatrix_700(n, 1));
  for (size_t i = 0; i < n; ++i) {
    std::string expected = utf8_text_of(mxGetField_700(vars, i, "name"));
    // Items are matched by position, with the name as proof of order. If varInfo lists a then b, a
    // state holding b then a stops at item 1 with "must be 'a'". The type and source of an item
    // are not read back.
    if (utf8_text_of(mxGetField_700(items, i, "name")) != expected)
      refuse("item " + std::to_string(i + 1) + " of the simulation state must be '" + expected + "'.");
    const mxArray* value = mxGetField_700(items, i, "value");
    if (!value) refuse("item " + std::to_string(i + 1) + " ('" + expected + "') has no value.");
    mxSetCell_700(raw.get(), i, mxDuplicateArray(value));
  }
  // Hands the finished cell to the caller; without the release, raw would destroy it on return.
  return raw.release();
}

}  // namespace

// (request, block handle, value, description) for the two conversions.
mxArray* sim_state_form(const std::string& request, int nrhs, mxArray* prhs[]) {
  // The count includes the request text in prhs[0]. The handle in prhs[1] must be present but is
  // not read here.
  if (nrhs < 4) refuse(request + " needs a block handle, a value and a snapshot description.");
  if (request == "chart_simctx_raw2high") return raw_to_high(prhs[2], prhs[3]);
  return high_to_raw(prhs[2], prhs[3]);
}

}  // namespace host
