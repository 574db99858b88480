/*
 * Turns a running instance into bytes and back, by way of a MAT variable in a memory file: a
 * struct with the unit's token, mode, step count, start time, inputs and one snapshot per block.
 * Capturing builds the struct and returns the file's bytes. Applying parses and checks them, loads
 * the snapshots, and only then sets inputs, counters and phase, so a refused snapshot leaves those
 * alone. Whether a block accepts its snapshot shows only on loading, so the blocks' present state
 * is captured first and put back after a refusal, or after a mere check.
 */
#include "fmu/binary/fmu_state.h"

#include <cmath>
#include <cstring>

#include "sim/array_value.h"
#include "sim/mat_file.h"
#include "sim/memory_file.h"
#include "sim/snapshot_file.h"

namespace fmu {

namespace {

using Value = host::OwnedArray;

// Used both to create the struct and to check one that is read, so a name added here makes states
// saved without it refused.
const char* kFields[] = {"about", "token", "mode", "steps", "start_time", "inputs", "block_names", "blocks"};
// For a person who opens the file; reading asks that the field exists but does not look at its
// text.
constexpr const char* kAbout = "State of a co-simulation unit of the Brimlow module: its time, its inputs and each block's snapshot";

// `text` with the memory file's path replaced by what it stands for.
std::string named(std::string text, const std::string& path, const std::string& what) {
  // The search goes on behind the inserted text, so a replacement that held the path itself could
  // not make it loop for ever.
  for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + what.size()))
    text.replace(at, path.size(), what);
  return text;
}

// The array still belongs to the state and must not be freed or kept beyond it.
const mxArray* field(const mxArray* state, const char* name) {
  const mxArray* f = mxGetField_700(state, 0, name);
  if (!f) throw CallError(std::string("the state has no field '") + name + "'");
  return f;
}

double scalar(const mxArray* state, const char* name) {
  const mxArray* f = field(state, name);
  // Type and count are tested before the value is read, so an empty array or a text does not get
  // as far as mxGetScalar.
  if (!mxIsDouble(f) || mxGetNumberOfElements(f) != 1 || !std::isfinite(mxGetScalar(f)))
    throw CallError(std::string("the state's '") + name + "' is not one finite number");
  return mxGetScalar(f);
}

const mxArray* cell(const mxArray* state, const char* name, size_t count) {
  const mxArray* f = field(state, name);
  if (!mxIsCell(f) || mxGetNumberOfElements(f) != count)
    throw CallError(std::string("the state's '") + name + "' must be a cell of " + std::to_string(count) + " elements");
  return f;
}

// The caller owns the new array until it is put into a cell. A double port of 3 elements becomes a
// 3x1 double of 24 bytes.
mxArray* column(const Variable& v, const void* data) {
  mxArray* a = mxCreateNumericMatrix_730(v.elements(), 1, v.is_bytes() ? mxUINT8_CLASS : mxDOUBLE_CLASS, mxREAL);
  std::memcpy(mxGetData(a), data, v.elements() * mxGetElementSize(a));
  return a;
}

// The phases a state can hold, by the names it holds them under.
const std::pair<Phase, const char*> kModes[] = {
    {Phase::instantiated, "Instantiated"}, {Phase::initialisation, "Initialization Mode"}, {Phase::stepping, "Step Mode"}};

// Failed and terminated are not in the table, so capturing under them throws.
const char* mode_name(Phase p) {
  for (const auto& [phase, name] : kModes)
    if (phase == p) return name;
  throw CallError("the instance is in no state that can be saved");
}

Phase mode_of(const mxArray* state) {
  std::string name = sim::text_of(field(state, "mode"));
  for (const auto& [phase, text] : kModes)
    if (name == text) return phase;
  throw CallError("the state's 'mode' is '" + name + "', not Instantiated, Initialization Mode or Step Mode");
}

size_t input_count(const Instance& in) {
  size_t n = 0;
  // The comparison adds 1 for an input and 0 for an output.
  for (const Variable& v : in.unit.variables) n += v.causality == Causality::input;
  return n;
}

// Checks everything but the blocks' snapshots; those need their blocks.
void check_against(const Instance& in, const mxArray* state) {
  std::string token = sim::text_of(field(state, "token"));
  // Comes first, so a state of another unit is refused by its token and not by some difference in
  // its inputs or blocks.
  if (token != in.token) throw CallError("the state is of the unit with token " + token + ", not of this one (" + in.token + ")");
  // Called for its refusal; the mode is read again when the state is applied.
  mode_of(state);
  double steps = scalar(state, "steps");
  // 2.5 fails because its floor is 2. The upper limit is that of a single step call and lies below
  // 2^53, up to which a double holds whole numbers exactly.
  if (steps < 0 || steps != std::floor(steps) || steps > 1e15) throw CallError("the state's 'steps' is not a whole number from 0 up");
  scalar(state, "start_time");
  size_t k = 0;
  const mxArray* inputs = cell(state, "inputs", input_count(in));
  for (const Variable& v : in.unit.variables) {
    if (v.causality != Causality::input) continue;
    // The position counts inputs alone, in the order of the variables, which is the order
    // inputs_of writes them in.
    const mxArray* value = mxGetCell_700(inputs, k++);
    mxClassID cls = v.is_bytes() ? mxUINT8_CLASS : mxDOUBLE_CLASS;
    // Class and shape are settled here because apply_rest copies the bytes without another check.
    if (!value || mxGetClassID(value) != cls || mxGetM(value) != v.elements() || mxGetN(value) != 1)
      throw CallError("the state's value of input " + v.name + " is not " + std::to_string(v.elements()) + "x1 " +
                      (v.is_bytes() ? "uint8" : "double"));
  }
  // Names must match in order, as snapshots are given to the blocks by position.
  const mxArray* names = cell(state, "block_names", in.unit.model.blocks.size());
  for (size_t i = 0; i < in.unit.model.blocks.size(); ++i)
    if (sim::text_of(mxGetCell_700(names, i)) != in.unit.model.blocks[i].name)
      throw CallError("the state's block " + std::to_string(i + 1) + " is '" + sim::text_of(mxGetCell_700(names, i)) +
                      "', not '" + in.unit.model.blocks[i].name + "'");
  cell(state, "blocks", in.unit.model.blocks.size());
}

// Each block's snapshot through the snapshot file checks; the first that
// is refused stops the loop, and the blocks before it keep the new state.
void apply_blocks(Instance& in, const mxArray* state) {
  const mxArray* blocks = field(state, "blocks");
  for (size_t i = 0; i < in.unit.model.blocks.size(); ++i) {
    const std::string& name = in.unit.model.blocks[i].name;
    // Declared outside the try so that the handler can still ask for its path.
    sim::MemoryFile file;
    try {
      const mxArray* snapshot = mxGetCell_700(blocks, i);
      if (!snapshot) throw CallError("the state holds no snapshot of block '" + name + "'");
      sim::write_mat_variable(file.path(), "snapshot", snapshot);
      sim::load_snapshot_file(in.run->engine(), in.run->block(name), file.path());
    } catch (const std::runtime_error& e) {
      // Turned into a CallError because that is what apply_blocks_or_restore catches to put the
      // blocks back; the message names the block in place of the memory file.
      throw CallError(named(e.what(), file.path(), "the snapshot of block '" + name + "'"));
    }
  }
}

// Runs once the blocks have taken their snapshots and relies on check_against for the count, class
// and size of the inputs.
void apply_rest(Instance& in, const mxArray* state) {
  const mxArray* inputs = field(state, "inputs");
  size_t k = 0;
  for (size_t i = 0; i < in.unit.variables.size(); ++i) {
    if (in.unit.variables[i].causality != Causality::input) continue;
    std::memcpy(in.places[i].input, mxGetData(mxGetCell_700(inputs, k++)), in.places[i].bytes);
  }
  in.steps = static_cast<long>(scalar(state, "steps"));
  in.start_time = scalar(state, "start_time");
  in.phase = mode_of(state);
}

// Applies a checked state's blocks; when one is refused, the blocks get
// `previous` back before the refusal goes on.
void apply_blocks_or_restore(Instance& in, const mxArray* state, const std::vector<uint8_t>& previous) {
  try {
    apply_blocks(in, state);
  } catch (const CallError&) {
    // The first refusal may come after some blocks have changed, so all of them get their earlier
    // snapshots before the original error is thrown on.
    Value back = parse_state(previous.data(), previous.size());
    apply_blocks(in, back.get());
    throw;
  }
}

Value checked_state(Instance& in, const uint8_t* bytes, size_t size) {
  // Snapshots can be loaded only into running blocks, so this is asked before the bytes are read.
  if (!in.run || in.blocks_ended) throw CallError("the instance's blocks have ended; call fmi3Reset to start them again");
  Value state = parse_state(bytes, size);
  check_against(in, state.get());
  return state;
}

}  // namespace

Value parse_state(const uint8_t* bytes, size_t size) {
  if (!bytes && size) throw CallError("the state bytes are null");
  sim::MemoryFile file(bytes, size);
  Value state;
  try {
    // The Value takes over the array, which is then freed if a check below throws.
    state.reset(sim::read_mat_variable(file.path(), "fmu_state"));
  } catch (const std::runtime_error& e) {
    throw CallError("the bytes are not a state of a unit: " + named(e.what(), file.path(), "the state bytes"));
  }
  // The fields are read from element 0 alone, so a struct array would have its other elements
  // ignored.
  if (!mxIsStruct(state.get()) || mxGetNumberOfElements(state.get()) != 1)
    throw CallError("the bytes are not a state of a unit: 'fmu_state' is not a 1x1 struct");
  for (const char* name : kFields) field(state.get(), name);
  return state;
}

namespace {

mxArray* inputs_of(const Instance& in) {
  mxArray* inputs = mxCreateCellMatrix_700(input_count(in), 1);
  for (size_t i = 0, k = 0; i < in.unit.variables.size(); ++i)
    if (in.unit.variables[i].causality == Causality::input)
      mxSetCell_700(inputs, k++, column(in.unit.variables[i], in.places[i].input));
  return inputs;
}

// Each block's snapshot as its snapshot file holds it, and the blocks' names.
void add_blocks(Instance& in, mxArray* state) {
  size_t n = in.unit.model.blocks.size();
  mxArray* names = mxCreateCellMatrix_700(n, 1);
  // Attached to the state while still empty, so the state owns the cell and frees it if saving a
  // block throws later.
  mxSetField_730(state, 0, "block_names", names);
  mxArray* blocks = mxCreateCellMatrix_700(n, 1);
  mxSetField_730(state, 0, "blocks", blocks);
  for (size_t i = 0; i < n; ++i) {
    const std::string& name = in.unit.model.blocks[i].name;
    mxSetCell_700(names, i, mxCreateString(name.c_str()));
    sim::MemoryFile file;
    // Saved to a memory file and read back as a variable, the reverse of what apply_blocks does.
    sim::save_snapshot_file(in.run->engine(), in.run->block(name), file.path());
    mxSetCell_700(blocks, i, sim::read_mat_variable(file.path(), "snapshot"));
  }
}

// The instance's state under `mode`: its own phase, or any for a copy that
// only puts blocks back.
std::vector<uint8_t> capture_as(Instance& in, Phase mode) {
  // The blocks write their own snapshots, so they must still be running.
  if (!in.run || in.blocks_ended) throw CallError("the instance's blocks have ended; call fmi3Reset to start them again");
  // Owns the struct and, through it, each field set below, which MATLAB's interface hands over to
  // the struct.
  Value state(mxCreateStructMatrix_730(1, 1, static_cast<int>(std::size(kFields)), kFields));
  mxSetField_730(state.get(), 0, "about", mxCreateString(kAbout));
  mxSetField_730(state.get(), 0, "token", mxCreateString(in.token.c_str()));
  mxSetField_730(state.get(), 0, "mode", mxCreateString(mode_name(mode)));
  mxSetField_730(state.get(), 0, "steps", mxCreateDoubleScalar(static_cast<double>(in.steps)));
  mxSetField_730(state.get(), 0, "start_time", mxCreateDoubleScalar(in.start_time));
  mxSetField_730(state.get(), 0, "inputs", inputs_of(in));
  add_blocks(in, state.get());
  sim::MemoryFile file;
  sim::write_mat_variable(file.path(), "fmu_state", state.get());
  return file.bytes();
}

}  // namespace

// Stores the instance's own phase, so it throws for a failed or terminated one.
std::vector<uint8_t> capture_state(Instance& in) { return capture_as(in, in.phase); }

void apply_state(Instance& in, const uint8_t* bytes, size_t size) {
  Value state = checked_state(in, bytes, size);
  // Blocks that never initialised do so first, in the host's order.
  if (in.phase == Phase::instantiated && mode_of(state.get()) != Phase::instantiated) {
    // A state saved in step mode and set on a fresh instance comes this way: its start time is in
    // place before the blocks initialise, and the snapshots are loaded over the result. A state
    // saved as Instantiated skips this.
    in.start_time = scalar(state.get(), "start_time");
    initialise_run(in);
  }
  // The copy is taken under step mode because the instance may have failed, a phase without a mode
  // name. Its mode is not read; only its blocks are used.
  apply_blocks_or_restore(in, state.get(), capture_as(in, Phase::stepping));
  // Left until the blocks have accepted the state; the phase is the last thing it sets.
  apply_rest(in, state.get());
}

void check_state(Instance& in, const uint8_t* bytes, size_t size) {
  Value state = checked_state(in, bytes, size);
  std::vector<uint8_t> previous = capture_as(in, Phase::stepping);
  // Loads the state into the live blocks for a trial; if it is refused, they are already restored
  // when the error leaves.
  apply_blocks_or_restore(in, state.get(), previous);
  Value back = parse_state(previous.data(), previous.size());
  // Undoes the accepted trial as well. Inputs, step count, start time and phase were not touched,
  // so only the blocks need putting back.
  apply_blocks(in, back.get());
}

}  // namespace fmu
