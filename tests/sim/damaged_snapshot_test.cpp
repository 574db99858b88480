// Snapshot files of every chart cut at every length and with single bits
// flipped: each is refused with a message naming the file, or (a flip
// inside a value's data, or in bytes no reader looks at) loaded exactly as
// it stands; nothing crashes, leaks or half-applies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "host/arrays/host_inspect.h"
#include "owned_array.h"
#include "sim/mat_file.h"
#include "sim/snapshot_file.h"
#include "tests/support/module_fixture.h"

using testing_support::chart_block;
using testing_support::ModuleTest;

namespace {

using Bytes = std::vector<unsigned char>;

struct ChartCase {
  const char* machine;
  int chart;
};
const ChartCase kCharts[] = {{"Brimlow", 5}, {"Brimlow", 6}, {"Brimlow", 7}, {"Marrowfield", 2}};
void PrintTo(const ChartCase& c, std::ostream* os) { *os << c.machine << " " << c.chart; }
std::string chart_name(const ::testing::TestParamInfo<ChartCase>& info) {
  return std::string(info.param.machine) + std::to_string(info.param.chart);
}

constexpr size_t kHeaderBytes = 128;  // a MAT-file's header; an empty file ends after it

class DamagedSnapshot : public ModuleTest, public ::testing::WithParamInterface<ChartCase> {
 protected:
  // A block of the chart three steps in over patterned inputs.
  sim::Block& stepped(const ChartCase& c) {
    reset_engine();
    sim::Block& b = engine().add_block(chart_block(c.machine, c.chart));
    engine().start();
    uint32_t x = 2463534242u;
    for (int k = 0; k < 3; ++k) {
      for (int p = 0; p < b.inputs(); ++p) {
        auto* in = static_cast<unsigned char*>(b.input(p));
        for (size_t i = 0; i < b.input_bytes(p); ++i) in[i] = static_cast<unsigned char>((x = x * 1664525u + 1013904223u) >> 24);
      }
      engine().step();
    }
    return b;
  }

  // The refusal's text, or "" when the bytes loaded.
  std::string load(sim::Block& b, const Bytes& bytes, const std::string& origin) {
    try {
      sim::load_snapshot_bytes(engine(), b, bytes, origin);
    } catch (const sim::SnapshotFileError& e) {
      return e.what();
    }
    return "";
  }

  bool state_is(sim::Block& b, const mxArray* expected) {
    host::OwnedArray now(engine().get_sim_state(b));
    return host_arrays_equal(now.get(), expected);
  }
};

TEST_P(DamagedSnapshot, AFileCutAtAnyLengthIsRefusedAndChangesNothing) {
  {
    const ChartCase& c = GetParam();
    sim::Block& b = stepped(c);
    Bytes whole = sim::snapshot_file_bytes(engine(), b, {1, 2, 3, 4, 5});
    engine().step();  // away from the saved state
    host::OwnedArray before(engine().get_sim_state(b));
    size_t strays = stray_arrays();
    for (size_t n = 0; n < whole.size(); ++n) {
      std::string origin = "cut-" + std::to_string(n) + ".mat";
      std::string refusal = load(b, Bytes(whole.begin(), whole.begin() + static_cast<long>(n)), origin);
      std::string expected = origin + (n == kHeaderBytes ? ": it holds no variable 'snapshot'"
                                                         : ": cut short at byte " + std::to_string(n) + ": ");
      ASSERT_EQ(refusal.compare(0, expected.size(), expected), 0) << c.chart << ": " << refusal;
    }
    EXPECT_EQ(stray_arrays(), strays) << c.chart;
    EXPECT_TRUE(state_is(b, before.get())) << "a refused file changed the block of chart " << c.chart;
    EXPECT_EQ(load(b, whole, "whole.mat"), "") << "the whole file loads";
  }
}

// Same class, number of elements and bytes: how a value stands in the file
// and in the block, whichever its dimensions (an empty element is empty).
bool same_numbers(const mxArray* a, const mxArray* b) {
  size_t n = mxGetNumberOfElements(a);
  if (mxIsDouble(a) && mxIsDouble(b) && n == 0 && mxGetNumberOfElements(b) == 0) return true;
  return mxGetClassID(a) == mxGetClassID(b) && n == mxGetNumberOfElements(b) &&
         (n == 0 || std::memcmp(mxGetData(a), mxGetData(b), n * mxGetElementSize(a)) == 0);
}

TEST_P(DamagedSnapshot, AFlippedBitIsRefusedOrLoadedAsTheFileSays) {
  {
    const ChartCase& c = GetParam();
    sim::Block& b = stepped(c);
    Bytes whole = sim::snapshot_file_bytes(engine(), b, {9, 8, 7});
    ASSERT_EQ(load(b, whole, "whole.mat"), "");
    host::OwnedArray saved(engine().get_sim_state(b));
    size_t strays = stray_arrays(), refused = 0, loaded = 0;
    // About 400 positions spread over the file: every part of every element.
    size_t stride = std::max<size_t>(7, whole.size() / 400) | 1;
    for (size_t at = 0; at < whole.size(); at += stride) {
      Bytes flipped = whole;
      flipped[at] ^= static_cast<unsigned char>(1u << (at * 3 % 8));
      std::string origin = "flip-" + std::to_string(at) + ".mat";
      std::string refusal = load(b, flipped, origin);
      if (!refusal.empty()) {
        ++refused;
        EXPECT_EQ(refusal.compare(0, origin.size() + 2, origin + ": "), 0) << refusal;
        EXPECT_TRUE(state_is(b, saved.get())) << origin << " was refused but changed the block";
        continue;
      }
      ++loaded;
      // Applied as it stands: the block's items are the file's values.
      host::OwnedArray file(sim::read_mat_variable(flipped, origin, "snapshot"));
      host::OwnedArray state(engine().get_sim_state(b));
      const mxArray* values = mxGetField_700(file.get(), 0, "values");
      const mxArray* items = mxGetField_700(state.get(), 0, "items");
      for (size_t i = 0; i < mxGetNumberOfElements(values); ++i)
        EXPECT_TRUE(same_numbers(mxGetCell_700(values, i), mxGetField_700(items, i, "value"))) << origin << " " << i;
      ASSERT_EQ(load(b, whole, "whole.mat"), "");
    }
    EXPECT_GT(refused, 0u) << c.chart;
    EXPECT_GT(loaded, 0u) << c.chart;
    EXPECT_EQ(stray_arrays(), strays) << c.chart;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryChart, DamagedSnapshot, ::testing::ValuesIn(kCharts), chart_name);

}  // namespace
