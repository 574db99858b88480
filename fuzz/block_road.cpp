// The block road: a block of chart 6 or chart 2 starts, steps, and is given
// a restored state built from the fuzz bytes through the snapshot set path,
// with the run-time's checks on or off; then it steps over inputs from the
// bytes. A refused state is applied in layout order up to the element that
// was refused and no further; an accepted one is applied exactly as it
// stands. Nothing stays behind in the host once the block has terminated.
#include <cstring>
#include <string>

#include "fuzz/block_script.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/target.h"
#include "host/arrays/host_inspect.h"
#include "host/runtime/runtime_state.h"
#include "sim/chart_catalog.h"
#include "tests/support/command_call.h"
#include "tests/support/module_fixture.h"

namespace {

using testing_support::Owned;

struct Script {
  fuzz::Input& in;
  sim::ChartInfo chart;
};

void read_record(Script& s, sim::Block& block) {
  for (int p = 0; p < block.inputs(); ++p) {
    std::vector<uint8_t> bytes = s.in.bytes(block.input_bytes(p));
    std::memcpy(block.input(p), bytes.data(), bytes.size());
  }
}

mxArray* with_bytes(mxArray* a, fuzz::Input& in) {
  size_t n = mxGetNumberOfElements(a) * mxGetElementSize(a);
  std::vector<uint8_t> bytes = in.bytes(n);
  if (n) std::memcpy(mxGetData(a), bytes.data(), n);
  return a;
}

mxArray* empty_value(uint8_t pick) {
  const char* no_fields[] = {nullptr};
  switch (pick % 5) {
    case 0: return mxCreateDoubleMatrix_730(0, 0, mxREAL);
    case 1: return mxCreateNumericMatrix_730(0, 0, mxUINT8_CLASS, mxREAL);
    case 2: return mxCreateNumericMatrix_730(1, 0, mxUINT32_CLASS, mxREAL);
    case 3: return mxCreateStructMatrix_730(0, 0, 0, no_fields);
    default: return mxCreateCellMatrix_700(0, 0);
  }
}

mxClassID any_class(uint8_t pick) {
  static const mxClassID kClasses[] = {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS,  mxUINT8_CLASS,
                                       mxINT16_CLASS,  mxUINT16_CLASS, mxINT32_CLASS, mxUINT32_CLASS,
                                       mxINT64_CLASS,  mxUINT64_CLASS, mxLOGICAL_CLASS};
  return kClasses[pick % std::size(kClasses)];
}

mxArray* not_data(uint8_t pick) {
  const char* fields[] = {"value"};
  switch (pick % 3) {
    case 0: return mxCreateStructMatrix_730(1, 1, 1, fields);
    case 1: return mxCreateCellMatrix_700(2, 1);
    default: return mxCreateString("count");
  }
}

// The element made by the next edit, or null to keep the block's own.
mxArray* edited_element(Script& s, const sim::SnapshotElement& e) {
  auto edit = static_cast<fuzz::Edit>(s.in.byte() % fuzz::kEdits);
  switch (edit) {
    case fuzz::Edit::keep: return nullptr;
    case fuzz::Edit::empty: return empty_value(s.in.byte());
    case fuzz::Edit::special: return mxCreateDoubleScalar(fuzz::special_double(s.in.byte()));
    case fuzz::Edit::same_shape: return with_bytes(mxCreateNumericMatrix_730(e.rows, e.cols, e.cls, mxREAL), s.in);
    case fuzz::Edit::any_length: {
      mwSize n = s.in.u16() % fuzz::kMaxLength;
      bool row = s.in.byte() & 1;
      return with_bytes(mxCreateNumericMatrix_730(row ? 1 : n, row ? n : 1, e.cls, mxREAL), s.in);
    }
    case fuzz::Edit::other_class:
      return with_bytes(mxCreateNumericMatrix_730(e.rows, e.cols, any_class(s.in.byte()), mxREAL), s.in);
    case fuzz::Edit::not_data: return not_data(s.in.byte());
    case fuzz::Edit::raw_double: return mxCreateDoubleScalar(s.in.raw_double());
  }
  return nullptr;
}

// Puts `value` in field `name` of element i, destroying what it replaces.
void replace_field(mxArray* s, size_t i, const char* name, mxArray* value) {
  mxArray* old = mxGetField_700(s, i, name);
  mxSetField_730(s, i, name, value);
  mxDestroyArray(old);
}

mxArray* items_of(const mxArray* state) { return mxGetField_700(state, 0, "items"); }

// The last item left out: a copy of the items but one.
mxArray* fewer_items(const mxArray* items) {
  size_t n = mxGetNumberOfElements(items);
  std::vector<const char*> names;
  for (int f = 0; f < mxGetNumberOfFields(items); ++f) names.push_back(mxGetFieldNameByNumber(items, f));
  mxArray* fewer = mxCreateStructMatrix_730(n - 1, 1, static_cast<int>(names.size()), names.data());
  for (size_t i = 0; i + 1 < n; ++i) {
    for (int f = 0; f < static_cast<int>(names.size()); ++f) {
      const mxArray* v = mxGetFieldByNumber_730(items, i, f);
      mxSetFieldByNumber_730(fewer, i, f, v ? mxDuplicateArray(v) : nullptr);
    }
  }
  return fewer;
}

Owned reshaped(Owned state, uint8_t pick) {
  switch (static_cast<fuzz::Shape>(pick % fuzz::kShapes)) {
    case fuzz::Shape::other_checksum: mxGetPr(mxGetField_700(state.get(), 0, "chartChecksum"))[pick % 4] += 1; break;
    case fuzz::Shape::renamed_item: replace_field(items_of(state.get()), pick % 2, "name", mxCreateString("counter")); break;
    case fuzz::Shape::fewer_items: replace_field(state.get(), 0, "items", fewer_items(items_of(state.get()))); break;
    case fuzz::Shape::not_a_struct: return Owned(mxCreateDoubleScalar(pick));
    default: break;
  }
  return state;
}

// The block's snapshot with the edits of the script.
Owned restored_state(Script& s, const mxArray* own) {
  Owned state(mxDuplicateArray(own));
  mxArray* items = items_of(state.get());
  for (size_t i = 0; i < s.chart.snapshot.size(); ++i) {
    if (mxArray* v = edited_element(s, s.chart.snapshot[i])) replace_field(items, i, "value", v);
  }
  return reshaped(std::move(state), s.in.byte());
}

bool same_data(const mxArray* a, const mxArray* b) {
  size_t n = mxGetNumberOfElements(a);
  if (mxGetClassID(a) != mxGetClassID(b) || n != mxGetNumberOfElements(b)) return false;
  return n == 0 || std::memcmp(mxGetData(a), mxGetData(b), n * mxGetElementSize(a)) == 0;
}

// Whether element i of the block now holds what the state gave: the value
// as given, or for an empty persistent variable, no value yet.
bool applied(const sim::ChartInfo& chart, size_t i, const mxArray* given, const mxArray* now) {
  const mxArray* g = mxGetField_700(items_of(given), i, "value");
  const mxArray* n = mxGetField_700(items_of(now), i, "value");
  bool cleared = chart.snapshot[i].may_be_empty && mxIsEmpty(g);
  return cleared ? mxIsDouble(n) && mxGetM(n) == 0 && mxGetN(n) == 0 : same_data(g, n);
}

// An accepted state is applied as it stands.
void expect_applied(const sim::ChartInfo& chart, const mxArray* given, const mxArray* now) {
  for (size_t i = 0; i < chart.snapshot.size(); ++i) {
    if (!applied(chart, i, given, now))
      fuzz::finding("block road: element " + std::to_string(i + 1) + " ('" + chart.snapshot[i].name +
                    "') of an accepted state was not applied as given");
  }
}

// Whether element i is as it was, or, for the refused element itself, a
// persistent variable that held no value and now shows the value its work
// vector held: the apply sets the not-empty flag before it imports.
bool as_it_was(const sim::ChartInfo& chart, size_t i, const mxArray* own, const mxArray* now, bool refused_here) {
  const mxArray* o = mxGetField_700(items_of(own), i, "value");
  const mxArray* n = mxGetField_700(items_of(now), i, "value");
  if (host_arrays_equal(o, n)) return true;
  const sim::SnapshotElement& e = chart.snapshot[i];
  return refused_here && e.may_be_empty && mxIsEmpty(o) && mxGetClassID(n) == e.cls && mxGetM(n) == e.rows &&
         mxGetN(n) == e.cols;
}

// A refused state is applied in layout order up to the element that was
// refused: the elements before it as given, that one and the rest as they
// were.
void expect_applied_up_to_the_refusal(const sim::ChartInfo& chart, const mxArray* given, const mxArray* own,
                                      const mxArray* now) {
  // A state of another shape is refused before any element is read.
  const mxArray* items = mxIsStruct(given) ? items_of(given) : nullptr;
  bool readable = items && mxIsStruct(items) && mxGetNumberOfElements(items) == chart.snapshot.size();
  size_t refused = 0;
  while (readable && refused < chart.snapshot.size() && applied(chart, refused, given, now)) ++refused;
  for (size_t i = refused; i < chart.snapshot.size(); ++i) {
    if (!as_it_was(chart, i, own, now, i == refused))
      fuzz::finding("block road: element " + std::to_string(i + 1) + " ('" + chart.snapshot[i].name +
                    "') changed although an element before it was refused");
  }
}

void restore_and_check(Script& s, sim::Engine& engine, sim::Block& block) {
  Owned own(engine.get_sim_state(block));
  Owned state = restored_state(s, own.get());
  bool refused = false;
  try {
    engine.set_sim_state(block, state.get());
  } catch (const sim::SimulationError& e) {
    if (std::string(e.what()).empty()) fuzz::finding("block road: a refused state gave an empty error text");
    refused = true;
  }
  Owned now(engine.get_sim_state(block));
  if (refused) expect_applied_up_to_the_refusal(s.chart, state.get(), own.get(), now.get());
  else expect_applied(s.chart, state.get(), now.get());
}

// Steps over inputs from the bytes; false when a step stopped, which inputs
// from outside may well make it do.
bool steps_run(Script& s, sim::Engine& engine, sim::Block& block, int steps) {
  try {
    for (int k = 0; k < steps; ++k) {
      read_record(s, block);
      engine.step();
    }
  } catch (const sim::SimulationError& e) {
    if (std::string(e.what()).empty()) fuzz::finding("block road: a step stopped with an empty error text");
    return false;
  }
  return true;
}

void run_script(fuzz::Input& in) {
  uint8_t setup = in.byte();
  Script s{in, *sim::find_chart(setup & 1 ? "Marrowfield" : "Brimlow", setup & 1 ? 2 : 6)};
  host::runtime().checks_on = !(setup & 2);
  sim::Engine engine(testing_support::shared_module());
  sim::Block& block = engine.add_block(testing_support::chart_block(s.chart.machine, s.chart.chart));
  engine.start();
  if (!steps_run(s, engine, block, (setup >> 2) & 3)) return;
  restore_and_check(s, engine, block);
  steps_run(s, engine, block, in.byte() % fuzz::kMaxSteps);
  engine.terminate();
}

int run_block_road(const uint8_t* data, size_t size) {
  fuzz::set_up();
  fuzz::LiveValues before = fuzz::LiveValues::now();
  fuzz::Input in(data, size);
  try {
    run_script(in);
  } catch (const sim::SimulationError& e) {
    fuzz::finding(std::string("block road: the block's own road failed: ") + e.what());
  }
  host::runtime().checks_on = true;
  fuzz::expect_back_at(before, "block road");
  return 0;
}

}  // namespace

BRIMLOW_FUZZ_TARGET(block_road, run_block_road)
