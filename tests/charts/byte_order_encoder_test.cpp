// Chart 7 through the block road: the bytes of each of 33 doubles in reverse
// order, every bit pattern kept, and what the debugger and coverage see.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "tests/support/alloc_counter.h"
#include "tests/support/module_fixture.h"

using testing_support::chart_block;
using testing_support::ModuleTest;

namespace {

constexpr int kValues = 33;
using Patterns = std::array<uint64_t, kValues>;  // bit patterns of the 33 doubles

// Byte b, counted from the low end, moves to place 7 - b, so 1.0, which is 0x3FF0000000000000,
// becomes 0x000000000000F03F. Shifts work on the value, so the result does not depend on the
// machine's byte order.
uint64_t reversed(uint64_t bits) {
  uint64_t r = 0;
  for (int b = 0; b < 8; ++b) r |= ((bits >> (8 * b)) & 0xFF) << (8 * (7 - b));
  return r;
}

// A value's bytes as they lie in memory, lowest address first.
std::array<uint8_t, 8> memory_bytes(uint64_t bits) {
  std::array<uint8_t, 8> m;
  std::memcpy(m.data(), &bits, 8);
  return m;
}
uint64_t from_memory(const std::array<uint8_t, 8>& m) {
  uint64_t bits;
  std::memcpy(&bits, m.data(), 8);
  return bits;
}

// Starts an engine holding one encoder before each test body, so encode can step at once; a test
// that wants another model resets the engine first.
class ByteOrderEncoder : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    block_ = &engine().add_block(chart_block("Brimlow", 7));
    engine().start();
  }
  // Runs one step on a whole array. The bytes are copied with memcpy in both directions, so no
  // pattern is ever loaded as a double, which could quiet a signalling NaN on some machines.
  Patterns encode(const Patterns& in) {
    std::memcpy(block_->input(0), in.data(), sizeof in);
    engine().step();
    Patterns out;
    std::memcpy(out.data(), block_->output(1), sizeof out);
    return out;
  }
  sim::Block* block_ = nullptr;
};

// The first seven places are overwritten with patterns that random words seldom hit: a NaN or an
// infinity needs all eleven exponent bits set, one chance in 2048.
Patterns random_patterns(std::mt19937_64& random) {
  Patterns p;
  for (auto& x : p) x = random();
  p[0] = 0x7FF0000000000001ull;  // signalling NaNs
  p[1] = 0xFFF00000DEADBEEFull;
  p[2] = 0x7FF4000000000000ull;
  p[3] = 0x7FF8000000000000ull;  // quiet NaN
  p[4] = 0x8000000000000000ull;  // -0
  p[5] = 0x0000000000000001ull;  // smallest subnormal
  p[6] = 0xFFF0000000000000ull;  // -Inf
  return p;
}

TEST_F(ByteOrderEncoder, EveryValueComesOutByteReversed) {
  std::mt19937_64 random(11);
  for (int round = 0; round < 4; ++round) {
    Patterns in = random_patterns(random);
    Patterns out = encode(in);
    // Compared as integers, since as doubles a NaN would differ from itself and -0 would equal 0.
    for (int k = 0; k < kValues; ++k) EXPECT_EQ(out[k], reversed(in[k])) << "position " << k + 1;
  }
}

TEST_F(ByteOrderEncoder, TwiceGivesBackEveryBitPattern) {
  reset_engine();
  // The block made in SetUp belonged to the engine just reset, so block_ has to be set again
  // before it is used.
  block_ = &engine().add_block(chart_block("Brimlow", 7));
  sim::Block& again = engine().add_block(chart_block("Brimlow", 7, "Model/Again/Chart"));
  // The second encoder reads the first one's output, and a single step carries the values through
  // both.
  engine().connect(*block_, 1, again, 0);
  engine().start();
  std::mt19937_64 random(5);
  for (int round = 0; round < 4; ++round) {
    Patterns in = random_patterns(random);
    std::memcpy(block_->input(0), in.data(), sizeof in);
    engine().step();
    Patterns back;
    std::memcpy(back.data(), again.output(1), sizeof back);
    EXPECT_EQ(back, in);
  }
}

// The bytes are listed as a little-endian machine stores them. Reversed, 1.0 has the pattern
// 0xF03F, or 61503, a subnormal worth 61503 × 2^-1074, about 3.04e-319.
TEST_F(ByteOrderEncoder, ExamplesOfTheLinkOrder) {
  struct Case {
    std::array<uint8_t, 8> in, out;  // memory bytes
  } const cases[] = {
      {{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},        // 1.0
      {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},                    // 0.0
      {{0, 0, 0, 0, 0, 0, 0, 0x80}, {0x80, 0, 0, 0, 0, 0, 0, 0}},              // -0.0
      {{0, 0, 0, 0, 0, 0, 0xF8, 0xFF}, {0xFF, 0xF8, 0, 0, 0, 0, 0, 0}},        // a quiet NaN
      {{0xFF, 0xF8, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0xF8, 0xFF}},        // its subnormal image
  };
  // Places past the five cases stay zero, and the last loop expects zeros there.
  Patterns in{};
  for (int k = 0; k < 5; ++k) in[k] = from_memory(cases[k].in);
  Patterns out = encode(in);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(memory_bytes(out[k]), cases[k].out) << "case " << k;
  double one_image, zero_image;
  std::memcpy(&one_image, &out[0], 8);
  // Case 2 is -0.0: its sign byte 0x80 becomes the lowest byte, and 128 × 2^-1074 is about
  // 6.3e-322.
  std::memcpy(&zero_image, &out[2], 8);
  EXPECT_NEAR(one_image, 3.04e-319, 0.01e-319);
  EXPECT_NEAR(zero_image, 6.3e-322, 0.05e-322);
  for (int k = 5; k < kValues; ++k) EXPECT_EQ(out[k], 0u) << "position " << k + 1;
}

TEST_F(ByteOrderEncoder, LinesSymbolsAndCoverage) {
  host::DebugListener listener;
  std::vector<int> lines, tags;
  size_t symbols = 0;
  std::vector<bool> writable;
  listener.on_line = [&](const sf_numbers&, int, int line) {
    lines.push_back(line);
    // The scope is read at the first reported line, while the step is running and its symbols are
    // live.
    if (line != 5) return;
    const auto& scope = host::symbol_scopes().back();
    symbols = scope.size();
    // An entry without a setter is read-only to the debugger; of the five, only frameIn is.
    for (const host::SymbolEntry& e : scope) writable.push_back(e.set != nullptr);
    EXPECT_EQ(scope.at(0).name, "vec");
    EXPECT_EQ(scope.at(3).name, "frameIn");
    EXPECT_EQ(scope.at(4).name, "frameOut");
  };
  listener.on_entry = [&](const sf_numbers&, int tag, int) { tags.push_back(tag); };
  host::runtime().listener = &listener;
  host::runtime().coverage.clear();
  host::runtime().coverage_on = true;
  encode({});

  std::vector<int> expected = {5, 7};
  // Two lines for each of 33 turns, with two before and the closing -11, make 69 in all.
  for (int k = 0; k < kValues; ++k) expected.insert(expected.end(), {10, 11});
  expected.push_back(-11);
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(tags, (std::vector<int>{0, 3, 999}));
  EXPECT_EQ(symbols, 5u);
  EXPECT_EQ(writable, (std::vector<bool>{true, true, true, false, true}));

  std::map<std::tuple<int, int, int>, long> seen;
  for (const auto& [key, n] : host::runtime().coverage) {
    // Keeps kind, point and outcome from the key and adds up the rest. The loop counts outcome 1
    // for each turn and outcome 0 once, on leaving.
    seen[{std::get<3>(key), std::get<5>(key), std::get<6>(key)}] += n;
  }
  std::map<std::tuple<int, int, int>, long> want = {
      {{SF_COV_SCRIPT, 0, 0}, 1}, {{SF_COV_FOR, 0, 1}, kValues}, {{SF_COV_FOR, 0, 0}, 1}};
  EXPECT_EQ(seen, want);
}

TEST_F(ByteOrderEncoder, ASteadyStateStepAllocatesNothing) {
  std::mt19937_64 random(3);
  Patterns in = random_patterns(random);
  std::memcpy(block_->input(0), in.data(), sizeof in);
  // Warm-up steps let work done on first use happen before the counter below begins.
  for (int k = 0; k < 3; ++k) engine().step();
  testing_support::AllocationCount allocations;
  for (int k = 0; k < 100; ++k) engine().step();
  EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
