// Snapshot files: saved after the last step, loaded before the first, and
// refused whole when anything in them is not the block's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "sim/mat_file.h"
#include "sim/snapshot_file.h"
#include "host/arrays/host_inspect.h"
#include "tests/support/telemetry.h"
#include "tests/support/module_fixture.h"
#include "tests/support/run_process.h"

using testing_support::chart_block;
using testing_support::ModuleTest;

namespace {

// Only builds a path under the system's temporary directory and creates nothing there. The process
// id keeps test processes that run side by side out of each other's files.
std::string temp_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("brimlow-" + std::to_string(getpid()) + "-" + name)).string();
}

// TearDown() removes each path that file() handed out, whether or not the test got to write it:
// std::filesystem::remove returns false for a path that does not exist and does not throw.
class StateFile : public ModuleTest {
 protected:
  void TearDown() override {
    for (const auto& f : files_) std::filesystem::remove(f);
    ModuleTest::TearDown();
  }
  std::string file(const std::string& name) {
    files_.push_back(temp_path(name));
    return files_.back();
  }
  // A block of chart 6 a few steps in, with a frame half assembled.
  sim::Block& assembler() {
    sim::Block& b = engine().add_block(chart_block("Brimlow", 6));
    engine().start();
    // 20 filler bytes, the three bytes AB AB AA and 200 bytes of 0x42 make 223. Two steps of 83
    // take 166 of them, so 143 of the 200 go in and the last 57 are not fed.
    std::string stream(20, '\x33');
    stream += "\xAB\xAB\xAA";
    stream += std::string(200, '\x42');
    for (int k = 0; k < 2; ++k) {
      std::memcpy(b.input(0), stream.data() + 83 * k, 83);
      engine().step();
    }
    return b;
  }
  std::vector<std::string> files_;
};

// The state is taken right after the save with no step between, so it and the file show the same
// moment. It is an array of its own, still valid once reset_engine() has made way for the second
// block; `b` is not used past that call.
TEST_F(StateFile, SavesAndLoadsEveryElementExactly) {
  sim::Block& b = assembler();
  std::string path = file("assembler.mat");
  sim::save_snapshot_file(engine(), b, path);
  mxArray* saved = engine().get_sim_state(b);
  reset_engine();
  sim::Block& fresh = engine().add_block(chart_block("Brimlow", 6));
  engine().start();
  sim::load_snapshot_file(engine(), fresh, path);
  mxArray* restored = engine().get_sim_state(fresh);
  EXPECT_TRUE(host_arrays_equal(mxGetField_700(saved, 0, "items"), mxGetField_700(restored, 0, "items")));
  mxDestroyArray(saved);
  mxDestroyArray(restored);
}

// The array returned still belongs to `s`: callers may replace its cells but must not destroy it.
mxArray* values_of(mxArray* s) { return mxGetField_700(s, 0, "values"); }

// A file written elsewhere may hold a vector as a row; it goes into the
// chart's column before it reaches the chart.
TEST_F(StateFile, AVectorInEitherOrientationLoads) {
  sim::Block& b = assembler();
  std::string path = file("assembler.mat");
  sim::save_snapshot_file(engine(), b, path);
  mxArray* saved = engine().get_sim_state(b);
  mxArray* snapshot = sim::read_mat_variable(path, "snapshot");
  for (size_t i : {size_t{0}, size_t{1}, size_t{5}}) {  // frameOut, buffer, frame
    mxArray* column = mxGetCell_700(values_of(snapshot), i);
    mxArray* row = mxCreateNumericMatrix_730(1, mxGetM(column), mxUINT8_CLASS, mxREAL);
    // The element count serves as the byte count because the class is uint8. A vector's elements
    // lie in the same order as a row or a column, so a plain copy turns it.
    std::memcpy(mxGetData(row), mxGetData(column), mxGetNumberOfElements(column));
    // Setting a cell replaces the pointer and does not free the old array, so the column is
    // destroyed by hand afterwards.
    mxSetCell_700(values_of(snapshot), i, row);
    mxDestroyArray(column);
  }
  std::string rows = file("rows.mat");
  sim::write_mat_variable(rows, "snapshot", snapshot);
  mxDestroyArray(snapshot);
  reset_engine();
  sim::Block& fresh = engine().add_block(chart_block("Brimlow", 6));
  engine().start();
  // `saved` is still held here, so the load is checked against the count just before it and not
  // against zero.
  size_t before = stray_arrays();
  sim::load_snapshot_file(engine(), fresh, rows);
  EXPECT_EQ(stray_arrays(), before);
  mxArray* restored = engine().get_sim_state(fresh);
  EXPECT_TRUE(host_arrays_equal(mxGetField_700(saved, 0, "items"), mxGetField_700(restored, 0, "items")));
  mxDestroyArray(saved);
  mxDestroyArray(restored);
}

// `apply` changes a snapshot in place; as a plain function pointer it takes only lambdas that
// capture nothing. `message` is what follows the file's path and ": ".
struct Corruption {
  const char* name;
  void (*apply)(mxArray* snapshot);
  const char* message;  // a part of the refusal
};

// Cells are set by an index from zero, while the messages count from one: index 2 is "item 3".
// Index 7 is the last of the eight, and unlike items 2 and 3 it may not be empty, so an empty
// array is a bad value for it.
const Corruption kCorruptions[] = {
    {"wrong class", [](mxArray* s) { mxSetCell_700(values_of(s), 2, mxCreateNumericMatrix_730(1, 1, mxUINT8_CLASS, mxREAL)); },
     "item 3 ('count') must be 1x1 double or empty, not 1x1 uint8"},
    {"wrong size", [](mxArray* s) { mxSetCell_700(values_of(s), 1, mxCreateNumericMatrix_730(3, 1, mxUINT8_CLASS, mxREAL)); },
     "item 2 ('buffer') must be 200x1 uint8 or empty, not 3x1 uint8"},
    {"wrong activity", [](mxArray* s) { mxSetCell_700(values_of(s), 7, mxCreateDoubleMatrix_730(0, 0, mxREAL)); },
     "item 8 ('is_active_c6_Brimlow') must be 1x1 uint8, not 0x0 double"},
    {"too few values", [](mxArray* s) { mxSetField_730(s, 0, "values", mxCreateCellMatrix_700(7, 1)); },
     "'values' must be a cell of 8 elements"},
    {"other chart", [](mxArray* s) { mxSetField_730(s, 0, "chart", mxCreateDoubleScalar(5)); },
     "the snapshot is of Brimlow chart 5, not of Brimlow chart 6"},
    {"other checksum", [](mxArray* s) { mxGetPr(mxGetField_700(s, 0, "checksum"))[2] = 1; },
     "the snapshot's checksum is not that of Brimlow chart 6"},
    {"other description",
     [](mxArray* s) { mxSetField_730(s, 0, "description", mxCreateDoubleMatrix_730(0, 0, mxREAL)); },
     "the snapshot description is not that of Brimlow chart 6"},
};

TEST_F(StateFile, ABadFileIsRefusedAndChangesNothing) {
  sim::Block& b = assembler();
  std::string good = file("good.mat");
  sim::save_snapshot_file(engine(), b, good);
  // In the saved state itself, a load that went through by mistake could leave the block looking
  // unchanged, and the comparison at the end would miss it.
  for (int k = 0; k < 3; ++k) engine().step();  // move on from the saved state
  mxArray* before = engine().get_sim_state(b);
  for (const Corruption& c : kCorruptions) {
    // Read afresh for each case, so that a file carries one corruption and its refusal cannot stem
    // from an earlier one.
    mxArray* snapshot = sim::read_mat_variable(good, "snapshot");
    c.apply(snapshot);
    std::string bad = file(std::string(c.name) + ".mat");
    sim::write_mat_variable(bad, "snapshot", snapshot);
    mxDestroyArray(snapshot);
    try {
      sim::load_snapshot_file(engine(), b, bad);
      ADD_FAILURE() << c.name << " was loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(bad + ": " + c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
  std::string truncated = file("truncated.mat");
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // These leave an empty file, one that ends inside the 128-byte header, one cut halfway and one
  // that lacks just its last byte.
  for (size_t keep : {size_t{0}, size_t{100}, bytes.size() / 2, bytes.size() - 1}) {
    std::ofstream(truncated, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(keep));
    EXPECT_THROW(sim::load_snapshot_file(engine(), b, truncated), std::runtime_error) << keep;
  }
  EXPECT_THROW(sim::load_snapshot_file(engine(), b, file("missing.mat")), std::runtime_error);
  mxArray* after = engine().get_sim_state(b);
  EXPECT_TRUE(host_arrays_equal(before, after)) << "a refused file changed the block";
  EXPECT_FALSE(*static_cast<bool*>(ssGetDWork(b.record(), 2))) << "no restore was even begun";
  mxDestroyArray(before);
  mxDestroyArray(after);
}

// A lone AB follows frames 1, 5, 9 and so on, so the next marker arrives as AB AB AB AA and its
// start is ambiguous. The end is cut to a whole number of 83-byte records, which can leave the
// last frame incomplete.
std::string frames_with_noise(int n) {
  std::string s(11, '\x07');
  for (int k = 0; k < n; ++k) {
    s += "\xAB\xAB\xAA";
    testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(k));
    s.append(reinterpret_cast<const char*>(p.data()), p.size());
    if (k % 4 == 1) s += "\xAB";
  }
  return s.substr(0, s.size() / 83 * 83);
}

// A record is three doubles, 24 bytes: k = 2 gives 44.706, -93.106 and 380.
std::string positions(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) {
    double p[3] = {44.70 + 0.003 * k, -93.11 + 0.002 * k, 330.0 + 25 * k};
    s.append(reinterpret_cast<const char*>(p), sizeof p);
  }
  return s;
}

// A linear congruential generator modulo 2^32, by unsigned wraparound. The fixed seed gives the
// same bytes on each call; the top byte is kept because the low bits of such a generator repeat
// after short periods.
std::string random_bytes(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (auto& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  return s;
}

struct CliCase {
  const char* machine;
  const char* chart;
  size_t record;
  std::string input;
};

TEST(StateFileCommand, EveryChartResumesFromASavedFileBitForBit) {
  const CliCase cases[] = {{"Brimlow", "5", 80, random_bytes(80 * 12)},
                           {"Brimlow", "6", 83, frames_with_noise(14)},
                           {"Brimlow", "7", 264, random_bytes(264 * 12)},
                           {"Marrowfield", "2", 24, positions(12)}};
  for (const CliCase& c : cases) {
    std::string state = temp_path(std::string("cli-") + c.chart + ".mat");
    // The cut must fall between records, or neither run's bytes would line up with the steps of
    // the whole run. For chart 6 the first 415 bytes go to the run that saves.
    size_t split = c.record * 5;
    auto whole = testing_support::run_process({testing_support::brimlow(), "block", c.machine, c.chart}, c.input);
    auto first = testing_support::run_process(
        {testing_support::brimlow(), "block", c.machine, c.chart, "--save-state", state}, c.input.substr(0, split));
    auto rest = testing_support::run_process(
        {testing_support::brimlow(), "block", c.machine, c.chart, "--load-state", state}, c.input.substr(split));
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(rest.status, 0) << rest.err;
    EXPECT_EQ(first.out + rest.out, whole.out) << c.machine << " " << c.chart;
    // Chart 5's file is offered to chart 7, the others to chart 5. The 264 bytes fill one step of
    // chart 7 or three of chart 5, so empty output cannot come from a lack of input.
    auto wrong = testing_support::run_process(
        {testing_support::brimlow(), "block", "Brimlow", std::string(c.chart) == "5" ? "7" : "5", "--load-state", state},
        random_bytes(264));
    EXPECT_EQ(wrong.status, 3);
    EXPECT_NE(wrong.err.find(state + ": the snapshot is of"), std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.out, "") << "a refused file runs no step";
    std::filesystem::remove(state);
  }
}

TEST(StateFileCommand, OpensInOtherMatFileReaders) {
  const char* python = "/usr/bin/python3";
  if (testing_support::run_process({python, "-c", "import scipy.io"}).status != 0)
    GTEST_SKIP() << "scipy is not installed";
  std::string state = temp_path("scipy.mat");
  auto saved = testing_support::run_process(
      {testing_support::brimlow(), "block", "Marrowfield", "2", "--save-state", state}, positions(3));
  ASSERT_EQ(saved.status, 0) << saved.err;
  // squeeze_me drops dimensions of length one, hence the shape (625,), and struct_as_record=False
  // lets fields be read as attributes.
  auto r = testing_support::run_process(
      {python, "-c",
       "import sys, scipy.io as s\n"
       "m = s.loadmat(sys.argv[1], squeeze_me=True, struct_as_record=False)['snapshot']\n"
       "print(m.machine, m.chart, len(m.values), m.values[17].dtype, m.values[17].shape, int(m.checksum[0]))\n"
       "print(m.description.varInfo[17].name, m.description.varInfo[14].auxInfo.p)\n",
       state});
  // Removed ahead of the assertion, which leaves the test at once when it fails.
  std::filesystem::remove(state);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Marrowfield 2.0 21 uint32 (625,) 2494868177\n"
            "state C:/Program Files/MATLAB/R2012b/toolbox/eml/lib/matlab/randfun/eml_rand.m\n");
}

}  // namespace
