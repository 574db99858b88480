// Snapshots of every chart: a block restored from a snapshot continues
// exactly as if it had never stopped.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "tests/support/telemetry.h"
#include "tests/support/module_fixture.h"

using testing_support::chart_block;
using testing_support::ModuleTest;

namespace {

// Fills a block's inputs for step k.
using Feed = std::function<void(sim::Block&, int)>;

// Joins the raw bytes of each output port from 1 up; port 0 is left out. Because the results are
// compared as bytes, two NaNs with the same bits match, while 0.0 and -0.0 differ.
std::string outputs_of(const sim::Block& b) {
  std::string s;
  for (int p = 1; p < b.outputs(); ++p) s.append(static_cast<const char*>(b.output(p)), b.output_bytes(p));
  return s;
}

void feed_random_bytes(sim::Block& b, int k) {
  // The seed depends on k alone, so a later run that feeds step k again gets the same bytes. Step
  // 0 seeds with 1, step 2 with 15839.
  std::mt19937 random(static_cast<unsigned>(k) * 7919u + 1u);
  auto* p = static_cast<unsigned char*>(b.input(0));
  for (size_t i = 0; i < b.input_bytes(0); ++i) p[i] = static_cast<unsigned char>(random());
}

// Back-to-back frames with a few noise bytes, starting part-way into a frame.
void feed_link_stream(sim::Block& b, int k) {
  // Built on the first call and shared by later ones, so each step cuts its chunk from the same
  // stream. The two extra bytes after frames 0, 3, 6 and so on end in AB, which puts three AB
  // bytes in a row before the next frame's AA.
  static const std::string stream = [] {
    std::string s(37, '\x5A');
    for (int f = 0; f < 40; ++f) {
      s += "\xAB\xAB\xAA";
      testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(f));
      s.append(reinterpret_cast<const char*>(p.data()), p.size());
      if (f % 3 == 0) s += "\x01\xAB";
    }
    return s;
  }();
  // The remainder stays below size - 83, so the 83 bytes copied never run past the stream's end.
  // Until the offset wraps, step k + 1 starts at the byte where step k ended. Step 0 takes the 37
  // filler bytes, the three header bytes and the 43 bytes after them.
  std::memcpy(b.input(0), stream.data() + (83 * k) % (stream.size() - 83), 83);
}

void feed_position(sim::Block& b, int k) {
  // Each input takes one 8-byte double, and all three values move with k, so no two steps of a run
  // see the same position. Step 15 feeds about 44.73, -93.085 and 550.
  double position[3] = {44.70 + 0.002 * k, -93.10 + 0.001 * k, 400.0 + 10 * k};
  for (int p = 0; p < 3; ++p) std::memcpy(b.input(p), &position[p], 8);
}

// One row of the round-trip suite. The feed must depend only on the block and k, since three
// separate runs are compared step by step. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct ChartCase {
  const char* machine;
  int chart;
  Feed feed;
  const char* name;
};

// GoogleTest finds this by argument-dependent lookup and uses it when it prints the parameter;
// without it a failure would show the struct's raw bytes.
void PrintTo(const ChartCase& c, std::ostream* os) { *os << c.machine << " chart " << c.chart; }

class SnapshotRoundTrip : public ModuleTest, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(SnapshotRoundTrip, ARestoredBlockContinuesBitForBit) {
  const ChartCase& c = GetParam();
  // The snapshot is taken after N steps and M more follow, so the reference run records 16
  // outputs. Entry 6 is the one the restore must reproduce, and entries 7 to 15 are compared with
  // the continued run.
  const int N = 7, M = 9;
  std::vector<std::string> expected;
  {
    sim::Block& b = engine().add_block(chart_block(c.machine, c.chart));
    engine().start();
    for (int k = 0; k < N + M; ++k) {
      c.feed(b, k);
      engine().step();
      expected.push_back(outputs_of(b));
    }
  }
  // The inner braces end the life of the block reference before the engine behind it is replaced.
  // The snapshot taken further down has to outlive such a reset, so it is held outside its braces
  // and destroyed at the end of the test.
  reset_engine();
  mxArray* state = nullptr;
  {
    sim::Block& b = engine().add_block(chart_block(c.machine, c.chart));
    engine().start();
    for (int k = 0; k < N; ++k) {
      c.feed(b, k);
      engine().step();
    }
    state = engine().get_sim_state(b);
  }
  reset_engine();
  sim::Block& b = engine().add_block(chart_block(c.machine, c.chart));
  // The snapshot is alive and counted here. After its destruction the count must be exactly one
  // lower, so an array left behind by the start, the restore or the nine steps would break the
  // check.
  size_t before = stray_arrays();
  engine().start();
  engine().set_sim_state(b, state);
  EXPECT_TRUE(*static_cast<bool*>(ssGetDWork(b.record(), 2))) << "restoredFlag";
  EXPECT_EQ(outputs_of(b), expected[N - 1]) << "the restore writes the outputs at once";
  // k goes on from N instead of starting at 0, so the restored block is fed what the reference run
  // saw at the same step.
  for (int k = N; k < N + M; ++k) {
    c.feed(b, k);
    engine().step();
    EXPECT_EQ(outputs_of(b), expected[static_cast<size_t>(k)]) << "step " << k;
  }
  mxDestroyArray(state);
  EXPECT_EQ(stray_arrays() + 1, before) << "only the destroyed state is gone";
}

// The name function gives tests such as
// EveryChart/SnapshotRoundTrip.ARestoredBlockContinuesBitForBit/assembler.
INSTANTIATE_TEST_SUITE_P(
    EveryChart, SnapshotRoundTrip,
    ::testing::Values(ChartCase{"Brimlow", 5, feed_random_bytes, "decoder"},
                      ChartCase{"Brimlow", 6, feed_link_stream, "assembler"},
                      ChartCase{"Brimlow", 7, feed_random_bytes, "encoder"},
                      ChartCase{"Marrowfield", 2, feed_position, "sensor"}),
    [](const ::testing::TestParamInfo<ChartCase>& info) { return std::string(info.param.name); });

class Snapshot : public ModuleTest {
 protected:
  // The items of a block's snapshot, in layout order.
  static const mxArray* items(const mxArray* state) { return mxGetField_700(state, 0, "items"); }
  // Returns a pointer into the snapshot, not a copy: it is valid only until the snapshot is
  // destroyed or the field's array is replaced and freed.
  static const mxArray* value(const mxArray* state, size_t i) { return mxGetField_700(items(state), i, "value"); }
};

TEST_F(Snapshot, AnAssemblerSnapshotAfterInitialiseHoldsSixEmptyVariables) {
  sim::Block& b = engine().add_block(chart_block("Brimlow", 6));
  engine().start();
  mxArray* fresh = engine().get_sim_state(b);
  ASSERT_EQ(mxGetNumberOfElements(items(fresh)), 8u);
  // A variable that no step has used yet is saved as a 0x0 double, whatever class it has later.
  for (size_t i = 1; i <= 6; ++i) {
    EXPECT_TRUE(mxIsDouble(value(fresh, i)) && mxGetM(value(fresh, i)) == 0 && mxGetN(value(fresh, i)) == 0) << i;
  }
  EXPECT_EQ(mxGetClassID(value(fresh, 0)), mxUINT8_CLASS);
  EXPECT_EQ(mxGetM(value(fresh, 0)), 80u);
  EXPECT_EQ(mxGetClassID(value(fresh, 7)), mxUINT8_CLASS);

  feed_link_stream(b, 0);
  engine().step();
  // The odd work vectors 5 to 15 are six flags that the first step raises. Checking them here
  // shows that it is the restore of the empty variables that lowers them again.
  for (int flag = 5; flag <= 15; flag += 2) EXPECT_TRUE(*static_cast<bool*>(ssGetDWork(b.record(), flag)));
  engine().set_sim_state(b, fresh);
  for (int flag = 5; flag <= 15; flag += 2) EXPECT_FALSE(*static_cast<bool*>(ssGetDWork(b.record(), flag))) << flag;
  mxDestroyArray(fresh);
}

TEST_F(Snapshot, RestoringCountContinuesFromIt) {
  sim::Block& b = engine().add_block(chart_block("Brimlow", 6));
  engine().start();
  // The step is needed because count is empty before it, with no element that could be overwritten
  // with 7.
  feed_link_stream(b, 0);
  engine().step();
  mxArray* state = engine().get_sim_state(b);
  // element 2 is "count"; the header state stays as the step left it
  mxArray* count = mxGetField_700(items(state), 2, "value");
  ASSERT_TRUE(mxIsDouble(count));
  *mxGetPr(count) = 7;
  engine().set_sim_state(b, state);
  EXPECT_EQ(*static_cast<double*>(ssGetDWork(b.record(), 8)), 7.0);
  EXPECT_TRUE(*static_cast<bool*>(ssGetDWork(b.record(), 9)));
  mxDestroyArray(state);
}

TEST_F(Snapshot, TheSensorSnapshotHoldsTheTwisterState) {
  sim::Block& b = engine().add_block(chart_block("Marrowfield", 2));
  engine().start();
  mxArray* fresh = engine().get_sim_state(b);
  ASSERT_EQ(mxGetNumberOfElements(items(fresh)), 21u);
  EXPECT_EQ(mxGetNumberOfElements(value(fresh, 17)), 0u) << "empty before the first draw";
  feed_position(b, 0);
  engine().step();
  mxArray* state = engine().get_sim_state(b);
  const mxArray* twister = value(state, 17);
  EXPECT_EQ(mxGetClassID(twister), mxUINT32_CLASS);
  EXPECT_EQ(mxGetM(twister), 625u);
  EXPECT_EQ(mxGetN(twister), 1u);
  EXPECT_EQ(mxGetClassID(value(state, 20)), mxUINT8_CLASS);
  mxDestroyArray(fresh);
  mxDestroyArray(state);
}

TEST_F(Snapshot, RestoringSetsRestoredFlagEvenWhenNothingChanges) {
  sim::Block& b = engine().add_block(chart_block("Brimlow", 7));
  engine().start();
  // Still false after the start, so the true value below can only come from the restore.
  EXPECT_FALSE(*static_cast<bool*>(ssGetDWork(b.record(), 2)));
  mxArray* state = engine().get_sim_state(b);
  engine().set_sim_state(b, state);
  EXPECT_TRUE(*static_cast<bool*>(ssGetDWork(b.record(), 2)));
  engine().step();
  EXPECT_TRUE(*static_cast<bool*>(ssGetDWork(b.record(), 2))) << "nothing clears it during the run";
  mxDestroyArray(state);
}

TEST_F(Snapshot, AnElementOfTheWrongClassStopsNamingTheItem) {
  sim::Block& b = engine().add_block(chart_block("Brimlow", 5));
  engine().start();
  mxArray* state = engine().get_sim_state(b);
  mxArray* wrong = mxCreateDoubleScalar(1);
  mxSetField_730(const_cast<mxArray*>(items(state)), 1, "value", wrong);  // the activity byte as a double
  try {
    engine().set_sim_state(b, state);
    // Records the failure without leaving the test, so the snapshot is still destroyed below.
    ADD_FAILURE() << "the restore took a double activity byte";
  } catch (const sim::SimulationError& e) {
    EXPECT_NE(std::string(e.what()).find("is_active_c5_Brimlow"), std::string::npos) << e.what();
  }
  mxDestroyArray(state);
}

// A vector element restored as a row where the chart holds a column.
TEST_F(Snapshot, ATransposedElementStopsNamingTheItem) {
  struct Case {
    ChartCase chart;
    size_t element;
    const char* stop;
  } const cases[] = {
      {{"Brimlow", 5, feed_random_bytes, "decoder"}, 0, "The value of 'frameOut' must be 10x1, not 1x10."},
      {{"Brimlow", 6, feed_link_stream, "assembler"}, 0, "The value of 'frameOut' must be 80x1, not 1x80."},
      {{"Brimlow", 6, feed_link_stream, "assembler"}, 1, "The value of 'buffer' must be 200x1, not 1x200."},
      {{"Brimlow", 6, feed_link_stream, "assembler"}, 5, "The value of 'frame' must be 80x1, not 1x80."},
      {{"Marrowfield", 2, feed_position, "sensor"}, 17, "The value of 'state' must be 625x1, not 1x625."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    // Each case gets a new engine, because a refused restore can leave a block partly changed.
    reset_engine();
    sim::Block& b = engine().add_block(chart_block(c.chart.machine, c.chart.chart));
    engine().start();
    c.chart.feed(b, 0);
    // Until a step has run, the persistent variables are empty and there is no column to turn into
    // a row.
    engine().step();
    size_t before = stray_arrays();
    mxArray* state = engine().get_sim_state(b);
    mxArray* column = mxGetField_700(items(state), c.element, "value");
    // Only the shape is wrong: class, element count and bytes stay the same. A vector lies in
    // memory in the same order either way, so a plain copy is enough.
    mxArray* row = mxCreateNumericMatrix_730(1, mxGetM(column), mxGetClassID(column), mxREAL);
    std::memcpy(mxGetData(row), mxGetData(column), mxGetNumberOfElements(column) * mxGetElementSize(column));
    mxSetField_730(const_cast<mxArray*>(items(state)), c.element, "value", row);
    // Setting a field does not free the array it replaces, so the column is destroyed by hand, and
    // only after its bytes have been copied.
    mxDestroyArray(column);
    try {
      engine().set_sim_state(b, state);
      ADD_FAILURE() << "the restore took a row";
    } catch (const sim::SimulationError& e) {
      EXPECT_STREQ(e.what(), c.stop);
    }
    mxDestroyArray(state);
    EXPECT_EQ(stray_arrays(), before);
  }
}

TEST_F(Snapshot, AStateOfAnotherChartIsRefused) {
  // Both blocks belong to the same machine, so the refusal has to come from the chart and not from
  // the machine's name.
  sim::Block& decoder = engine().add_block(chart_block("Brimlow", 5, "M/D/C"));
  sim::Block& encoder = engine().add_block(chart_block("Brimlow", 7, "M/E/C"));
  engine().start();
  mxArray* state = engine().get_sim_state(decoder);
  try {
    engine().set_sim_state(encoder, state);
    ADD_FAILURE() << "chart 7 took chart 5's state";
  } catch (const sim::SimulationError& e) {
    EXPECT_STREQ(e.what(), "Stateflow Internal Error: \nError calling 'chart_simctx_high2raw'.\n");
  }
  mxDestroyArray(state);
}

// The apply sets restoredFlag first and imports the elements in layout
// order: a state refused at its last element keeps the ones before it.
TEST_F(Snapshot, AStateRefusedAtItsLastElementKeepsTheElementsBeforeIt) {
  sim::Block& b = engine().add_block(chart_block("Brimlow", 6));
  engine().start();
  for (int k = 0; k < 3; ++k) {
    feed_link_stream(b, k);
    engine().step();
  }
  mxArray* state = engine().get_sim_state(b);
  mxArray* new_items = const_cast<mxArray*>(items(state));
  // "count" a good 7, then the activity byte as a double; a replaced value
  // comes back to the caller, who destroys it.
  for (auto [i, v] : {std::pair<size_t, double>{2, 7}, {7, 1}}) {
    // Fetched before the field is set, since afterwards the snapshot leads only to the new array
    // and the old one could not be freed.
    mxArray* old = const_cast<mxArray*>(value(state, i));
    mxSetField_730(new_items, i, "value", mxCreateDoubleScalar(v));
    mxDestroyArray(old);
  }
  EXPECT_THROW(engine().set_sim_state(b, state), sim::SimulationError);
  // Count is item 2 and the refused activity byte is item 7, so the 7 has already reached work
  // vector 8 when the restore throws, and nothing rolls it back.
  EXPECT_EQ(*static_cast<double*>(ssGetDWork(b.record(), 8)), 7) << "count, before the refused element";
  EXPECT_TRUE(*static_cast<bool*>(ssGetDWork(b.record(), 2))) << "restoredFlag";
  mxDestroyArray(state);
}

}  // namespace
