// Snapshot files that once crashed, over-read, hung, took gigabytes, leaked
// or were accepted wrongly (fuzz/regressions/snapshot_file, made by
// fuzz/make_snapshot_regressions.py): each now gives its refusal, leaves the
// block as it was and leaks nothing; the one good file loads.
#include <gtest/gtest.h>

#include <string>

#include "host/arrays/host_inspect.h"
#include "owned_array.h"
#include "sim/snapshot_file.h"
#include "tests/support/module_fixture.h"

using testing_support::chart_block;
using testing_support::ModuleTest;

namespace {

struct Regression {
  const char* file;
  const char* refusal;  // after "FILE: "; null for a file that loads
};

const Regression kRegressions[] = {
    {"rank0_cell.mat", "damaged: the element at byte 128 has fewer than two dimensions"},
    {"char_over_read.mat", "damaged: element 'snapshot' holds 14 bytes of data for 100 elements of 2 bytes"},
    {"struct_names_cut.mat", "cut short at byte 264: element 'snapshot' needs 31936 more bytes"},
    {"huge_double.mat", "damaged: the element at byte 128 declares 30000x30000 elements, more than the file has bytes"},
    {"huge_struct.mat", "damaged: the element at byte 128 declares 10000000x1 elements, more than the file has bytes"},
    {"huge_empty_struct.mat",
     "damaged: the element at byte 128 declares 100000x100000 elements, more than the file has bytes"},
    {"size_overflow.mat",
     "damaged: the element at byte 128 declares 65536x65536x65536x65536 elements, more than the file has bytes"},
    {"chart_not_scalar.mat", "'chart' must be one number, not 1x3 double"},
    {"machine_with_zero.mat", "'machine' must be a line of printable text"},
    {"old_format_chart6.mat", nullptr},  // a file without pending input, and a load that once leaked
};

class SnapshotFileRegressions : public ModuleTest {};

TEST_F(SnapshotFileRegressions, EachFileGivesItsOutcomeAndLeavesNothingBehind) {
  for (const Regression& r : kRegressions) {
    std::string path = std::string(BRIMLOW_SOURCE_DIR) + "/fuzz/regressions/snapshot_file/" + r.file;
    reset_engine();
    sim::Block& b = engine().add_block(chart_block("Brimlow", 6));
    engine().start();
    host::OwnedArray before(engine().get_sim_state(b));
    size_t strays = stray_arrays();
    std::string refusal;
    std::vector<unsigned char> pending;
    try {
      pending = sim::load_snapshot_file(engine(), b, path);
    } catch (const sim::SnapshotFileError& e) {
      refusal = e.what();
    }
    EXPECT_EQ(stray_arrays(), strays) << r.file;
    host::OwnedArray after(engine().get_sim_state(b));
    if (!r.refusal) {
      EXPECT_EQ(refusal, "") << r.file;
      EXPECT_TRUE(pending.empty()) << r.file;
      EXPECT_FALSE(host_arrays_equal(before.get(), after.get())) << r.file << " changed nothing";
      continue;
    }
    EXPECT_EQ(refusal, path + ": " + r.refusal);
    EXPECT_TRUE(host_arrays_equal(before.get(), after.get())) << r.file << " changed the block";
  }
}

}  // namespace
