// Chart 5 through the block road: every bit pattern of the link comes out
// as the value it encodes, and nothing depends on earlier frames.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

#include "charts/common/dispatchers.h"
#include "host/functions/host_functions.h"
#include "host/mex/matlab_error.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/module_fixture.h"

using testing_support::chart_block;
using testing_support::ModuleTest;

namespace {

class FrameDecoder : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    block_ = &engine().add_block(chart_block("Brimlow", 5));
    engine().start();
  }
  std::array<uint64_t, 10> decode(const std::array<uint8_t, 80>& frame) {
    std::memcpy(block_->input(0), frame.data(), 80);
    engine().step();
    std::array<uint64_t, 10> bits;
    std::memcpy(bits.data(), block_->output(1), 80);
    return bits;
  }
  sim::Block* block_ = nullptr;
};

// The frame whose value k is sent as the big-endian bytes of bits[k].
std::array<uint8_t, 80> frame_of(const std::array<uint64_t, 10>& bits) {
  std::array<uint8_t, 80> f{};
  for (int k = 0; k < 10; ++k)
    for (int b = 0; b < 8; ++b) f[8 * k + b] = static_cast<uint8_t>(bits[k] >> (56 - 8 * b));
  return f;
}

TEST_F(FrameDecoder, OneIsSentMostSignificantByteFirst) {
  std::array<uint8_t, 80> f{};
  f[0] = 0x3F;
  f[1] = 0xF0;
  f[14] = 0xF0;  // value 2 sent least significant byte first: a tiny subnormal
  f[15] = 0x3F;
  std::array<uint64_t, 10> out = decode(f);
  EXPECT_EQ(std::bit_cast<double>(out[0]), 1.0);
  EXPECT_EQ(out[1], 0xF03Full);
  EXPECT_LT(std::bit_cast<double>(out[1]), 1e-300);
}

TEST_F(FrameDecoder, EveryBitPatternKeepsItsBits) {
  const std::array<uint64_t, 10> patterns = {
      0x7FF8000000000000ull,  // quiet NaN
      0x7FF0000000000001ull,  // signalling NaN
      0xFFF4000000ABCDEFull,  // negative signalling NaN with a payload
      0x7FF0000000000000ull,  // +Inf
      0xFFF0000000000000ull,  // -Inf
      0x8000000000000000ull,  // -0
      0x0000000000000001ull,  // smallest subnormal
      0x000FFFFFFFFFFFFFull,  // largest subnormal
      0xC00921FB54442D18ull,  // -pi
      0x0123456789ABCDEFull,
  };
  EXPECT_EQ(decode(frame_of(patterns)), patterns);
}

TEST_F(FrameDecoder, ZerosGivePositiveZeros) {
  std::array<uint64_t, 10> out = decode({});
  for (uint64_t bits : out) EXPECT_EQ(bits, 0u);
}

TEST_F(FrameDecoder, NoDependenceOnEarlierFrames) {
  std::mt19937_64 random(7);
  std::array<uint64_t, 10> a, b;
  for (auto& x : a) x = random();
  for (auto& x : b) x = random();
  std::array<uint64_t, 10> first = decode(frame_of(a));
  decode(frame_of(b));
  EXPECT_EQ(decode(frame_of(a)), first);
  EXPECT_EQ(first, a);
  std::array<uint8_t, 80> f = frame_of(a);
  f[8 * 3 + 7] ^= 0xFF;  // the last byte of value 4 is its least significant
  std::array<uint64_t, 10> changed = decode(f);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(changed[k], k == 3 ? a[k] ^ 0xFF : a[k]) << k;
}

TEST_F(FrameDecoder, ASteadyStateStepAllocatesNothing) {
  for (int i = 0; i < 3; ++i) engine().step();
  testing_support::AllocationCount count;
  for (int i = 0; i < 100; ++i) engine().step();
  EXPECT_EQ(count.count(), 0u);
}

TEST_F(FrameDecoder, AMethodCodeTheDispatcherDoesNotServeStops) {
  try {
    c5_Brimlow_method_dispatcher(block_->record(), 112, nullptr);
    FAIL() << "the dispatcher took method 112";
  } catch (const host::ErrorStop& e) {
    EXPECT_EQ(e.text, "Stateflow Internal Error:\nError calling c5_Brimlow_method_dispatcher.\nCan't handle method 112.\n");
  }
}

TEST_F(FrameDecoder, AMissingInputPortStopsTheStepClearly) {
  sim::BlockDesc desc = chart_block("Brimlow", 5, "M/NoInput/C");
  desc.inputs.clear();
  reset_engine();
  engine().add_block(desc);
  try {
    engine().start();  // registration gives the debugger the input's address
    engine().step();
    FAIL() << "the step read a port the block does not have";
  } catch (const sim::SimulationError& e) {
    EXPECT_STREQ(e.what(), "Input port 0 of block 'M/NoInput/C' does not exist.");
  }
  ASSERT_FALSE(host::error_dialogs().empty());
  EXPECT_EQ(host::error_dialogs().back().title, "Fatal Error");
}

}  // namespace

namespace {

TEST_F(FrameDecoder, AUserInterruptStopsTheStepAtItsNextPoll) {
  host::request_user_interrupt();
  try {
    engine().step();
    FAIL() << "the step ran past the interrupt";
  } catch (const sim::SimulationError& e) {
    EXPECT_STREQ(e.what(), "Simulation interrupted by the user.");
  }
  EXPECT_FALSE(host::user_interrupt_pending());
  engine().step();  // the interrupt was taken once
}

}  // namespace
