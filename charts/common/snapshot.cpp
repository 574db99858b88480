/*
 * Saves and restores a block's simulation state. Saving collects the items of the definition's
 * snapshot list into a raw cell array and has "sfprivate" turn it into the host's form; restoring
 * converts back and then writes each cell into the block's memory. Both ways find an item's
 * address, class and shape through the same lookup, so the order of the list fixes the layout of
 * the raw form. The work vectors are compared with the definition before an item is read or
 * written.
 */
#include "charts/common/snapshot.h"

#include "charts/common/chart_instance.h"
#include "charts/common/descriptions.h"
#include "charts/common/element_types.h"
#include "charts/common/work_vectors.h"
#include "owned_array.h"
#include "sf_runtime.h"

namespace chart {
namespace {

using host::OwnedArray;

// Where an element lives, its class and its shape (vectors n-by-1).
struct Slot {
  const char* name;
  void* data;
  mxClassID cls;
  int rows;
  bool* not_empty;  // persistent variables only
};

// The item's `ref` indexes the definition's outputs or persistent variables, depending on its
// kind. Only a persistent variable gets a flag pointer, taken from the work vector after its
// value; the callers tell by that pointer whether an item may be empty.
Slot slot_of(const ChartDefinition& def, SimStruct* S, const SnapshotItem& item) {
  switch (item.kind) {
    case SnapshotKind::output: {
      const PortData& out = def.outputs[static_cast<size_t>(item.ref)];
      return {out.name, ssGetOutputPortSignal(S, out.port), class_of(out.type), out.width, nullptr};
    }
    case SnapshotKind::persistent: {
      const PersistentData& p = def.persistents[static_cast<size_t>(item.ref)];
      return {p.name, ssGetDWork(S, p.value_index), class_of(p.type), p.width,
              static_cast<bool*>(ssGetDWork(S, p.value_index + 1))};
    }
    case SnapshotKind::activity:
    default:
      return {def.activity_name, ssGetDWork(S, kActivity), mxUINT8_CLASS, 1, nullptr};
  }
}

const ChartDefinition& definition_of(SimStruct* S) {
  ChartInstance* c = instance_of(S);
  if (!c) sf_error_stop("%s", "Stateflow Internal Error: \nThe block has no chart instance.\n");
  return *c->chart_spec->def;
}

// The snapshot reads and writes every item's work vector whole.
void bind_work_vectors(const ChartDefinition& def, SimStruct* S) {
  check_work_vectors(def, S, ssGetDWorkTable(S));
}

// Calls "sfprivate" with (request, the block's handle, value, description)
// and gives the first result, or stops with the request's failure text.
mxArray* convert(const ChartDefinition& def, SimStruct* S, const char* request, mxArray* value) {
  // Takes the value over, so callers pass an array made for this call: a new raw snapshot or a
  // duplicate.
  OwnedArray held_value(value);
  OwnedArray name(mxCreateString(request)), handle(mxCreateDoubleScalar(sf_block_handle(S)));
  OwnedArray description(sim_state_info(def));
  mxArray* args[] = {name.get(), handle.get(), held_value.get(), description.get()};
  OwnedArray result;
  int failed = sf_mex_call("sfprivate", 1, result.slot(), 4, args);
  // A call that reports success but gives no result stops as well.
  if (failed || !result.get()) sf_error_stop("Stateflow Internal Error: \nError calling '%s'.\n", request);
  return result.release();
}

}  // namespace

// A persistent variable whose flag is false is stored as a 0-by-0 array, whatever its memory
// holds, so that restoring can tell it from one with a value.
mxArray* build_raw_snapshot(const ChartDefinition& def, SimStruct* S) {
  bind_work_vectors(def, S);
  OwnedArray raw(mxCreateCellMatrix_700(def.snapshot.size(), 1));
  for (size_t i = 0; i < def.snapshot.size(); ++i) {
    Slot s = slot_of(def, S, def.snapshot[i]);
    mxArray* element = s.not_empty && !*s.not_empty ? mxCreateDoubleMatrix_730(0, 0, mxREAL)
                                                    : sf_mex_create(s.name, s.data, s.cls, s.rows, 1);
    // The cell owns the element from here on, so it is not destroyed separately.
    mxSetCell_700(raw.get(), i, element);
  }
  return raw.release();
}

// Elements are written as they are read: a stop at the third leaves the first two already
// restored.
void apply_raw_snapshot(const ChartDefinition& def, SimStruct* S, const mxArray* raw) {
  bind_work_vectors(def, S);
  *static_cast<bool*>(ssGetDWork(S, kRestoredFlag)) = true;
  // The count must match exactly, so a list of 5 items refuses a cell array of 4 or 6. This comes
  // before the loop, which indexes the cells by the list.
  if (!raw || !mxIsCell(raw) || mxGetNumberOfElements(raw) != def.snapshot.size())
    sf_error_stop("The simulation state of %s must be a cell array of %zu elements.", def.dispatcher_name,
                  def.snapshot.size());
  for (size_t i = 0; i < def.snapshot.size(); ++i) {
    const mxArray* element = mxGetCell_700(raw, i);
    Slot s = slot_of(def, S, def.snapshot[i]);
    if (s.not_empty) {
      // An unset cell reads as null and counts as empty. Outputs and the activity byte have no
      // flag and go straight to the import.
      if (!element || mxIsEmpty(element)) {
        *s.not_empty = false;
        continue;
      }
      *s.not_empty = true;
    }
    sf_mex_import(element, s.name, s.data, s.cls, s.rows, 1);
  }
}

// The arrays set as fields pass to the struct, which the caller then owns. "varInfo" is decoded
// with one element for each snapshot item.
mxArray* sim_state_info(const ChartDefinition& def) {
  static const char* kFields[] = {"chartChecksum", "varInfo"};
  OwnedArray info(mxCreateStructMatrix_730(1, 1, 2, kFields));
  mxArray* checksum = mxCreateDoubleMatrix_730(1, 4, mxREAL);
  write_check_sum(def, checksum);
  mxSetField_730(info.get(), 0, "chartChecksum", checksum);
  mxSetField_730(info.get(), 0, "varInfo",
                 sf_decode_struct_array(def.snapshot_texts.data(), static_cast<int>(def.snapshot_texts.size()),
                                        static_cast<int>(def.snapshot.size())));
  return info.release();
}

mxArray* get_sim_state(SimStruct* S) {
  const ChartDefinition& def = definition_of(S);
  return convert(def, S, "chart_simctx_raw2high", build_raw_snapshot(def, S));
}

void set_sim_state(SimStruct* S, const mxArray* state) {
  const ChartDefinition& def = definition_of(S);
  if (!state) sf_error_stop("%s", "Stateflow Internal Error: \nNo simulation state was given to restore.\n");
  // The host's state is const and convert takes its argument over, hence the duplicate.
  OwnedArray result(convert(def, S, "chart_simctx_high2raw", mxDuplicateArray(state)));
  OwnedArray raw(mxDuplicateArray(result.get()));
  apply_raw_snapshot(def, S, raw.get());
  // The charts keep no debugger state of their own, so there is nothing more to update.
}

}  // namespace chart
