// Deserialization checks a state whole and changes nothing: a state of
// another unit, a cut or damaged one is refused with fmi3Error and a
// message, never a crash; and the instance goes on as if nothing happened.
#include <gtest/gtest.h>

#include "tests/support/fmu_unit.h"
#include "tests/support/telemetry.h"

using namespace testing_support;

namespace {

// Feeds an assembler unit one 83-byte chunk for each step and checks how saved states are taken,
// refused and resumed. The assembler carries bytes from step to step, so a state that was altered
// or only partly restored can show in later outputs. The tests therefore compare the 80 output
// bytes of each later step with the matching part of one undisturbed run over the same 30 chunks.
// A step must start at the instance's own time, so a resumed run goes on from the step at which
// its state was saved.
std::string frames(int first, int n) {
  std::string s;
  for (int k = first; k < first + n; ++k) {
    Payload p = encode_payload(telemetry(k));
    s += "\xab\xab\xaa" + std::string(p.begin(), p.end());
  }
  // Three header bytes and an 80-byte payload make 83, so 30 frames give 30 chunks and nothing is
  // cut off here.
  return s.substr(0, s.size() / 83 * 83);
}

class UnitState : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_ = std::make_unique<UnpackedUnit>(export_unit(folder_, "assembler", {"Brimlow", "6"}));
    binary_ = std::make_unique<UnitBinary>(*unit_);
  }
  // Runs the steps from first up to but not including last. The step number is also the
  // communication point, so first must be the time the instance has reached. A failed assertion
  // leaves only this helper, and the calling test goes on.
  void steps(UnitInstance& u, size_t first, size_t last, std::string* out = nullptr) {
    for (size_t k = first; k < last; ++k) {
      u.set_inputs(input_, 83 * k);
      ASSERT_EQ(u.step(static_cast<double>(k), 1), fmi3OK);
      if (out) u.append_outputs(*out);
    }
  }
  // The outputs of one undisturbed run over the whole input.
  std::string whole_run() {
    std::string out;
    UnitInstance whole(*binary_);
    whole.initialise();
    steps(whole, 0, 30, &out);
    return out;
  }
  // Only turns the bytes into a state handle; the instance does not take the state on until it is
  // set.
  fmi3Status deserialize(UnitInstance& u, const std::vector<uint8_t>& bytes, fmi3FMUState* state) {
    return FMI(*binary_, fmi3DeserializeFMUState)(u.handle(), bytes.data(), bytes.size(), state);
  }
  std::string input_ = frames(0, 30);
  ScratchFolder folder_;
  std::unique_ptr<UnpackedUnit> unit_;
  std::unique_ptr<UnitBinary> binary_;
};

TEST_F(UnitState, AStateOfAnotherUnitIsRefused) {
  UnitBinary decoder(export_unit(folder_, "decoder", {"Brimlow", "5"}));
  // This is the same block as ours with another sample time, so a check of the block alone would
  // let its state through.
  UnitBinary slower(export_unit(folder_, "slower", {"Brimlow", "6", "--sample-time", "2"}));
  for (const UnitBinary* other : {&decoder, &slower}) {
    UnitInstance theirs(*other);
    theirs.initialise();
    std::vector<uint8_t> bytes = theirs.saved_state();
    UnitInstance ours(*binary_);
    ours.initialise();
    // Starts as null so that the check below shows a refused call handed out no state.
    fmi3FMUState state = nullptr;
    EXPECT_EQ(deserialize(ours, bytes, &state), fmi3Error) << other->unit().identifier;
    EXPECT_EQ(state, nullptr);
    ASSERT_FALSE(ours.log.empty());
    EXPECT_EQ(ours.log.back().message.rfind("fmi3DeserializeFMUState: the state is of the unit with token " +
                                                other->unit().token + ", not of this one",
                                            0),
              0u)
        << ours.log.back().message;
  }
}

// Cut and damaged copies of a real state: each is refused with a message or,
// where the damage hits no checked part, taken; none changes the instance,
// whose outputs go on as in an undisturbed run.
TEST_F(UnitState, DamagedStatesAreRefusedWithAMessageAndChangeNothing) {
  std::string expected = whole_run();
  UnitInstance u(*binary_);
  u.initialise();
  steps(u, 0, 10);
  std::vector<uint8_t> good = u.saved_state();
  // Three copies that must be refused: an empty one, the first 128 bytes, and one that lacks just
  // its last byte. The saved state has to be longer than 128 bytes for this.
  std::vector<std::vector<uint8_t>> damaged = {{}, {good.begin(), good.begin() + 128}, {good.begin(), good.end() - 1}};
  // Spreads the damage from the first byte to near the end. A state of 1000 bytes gives a stride
  // of 43 and 24 damaged copies, at 0, 43 and so on up to 989.
  for (size_t at = 0; at < good.size(); at += good.size() / 23) {
    std::vector<uint8_t> flipped = good;
    // Inverts all eight bits, so the byte is sure to differ from the original.
    flipped[at] ^= 0xff;
    damaged.push_back(flipped);
  }
  size_t refused = 0;
  for (const std::vector<uint8_t>& bytes : damaged) {
    u.log.clear();
    fmi3FMUState state = nullptr;
    fmi3Status s = deserialize(u, bytes, &state);
    ASSERT_TRUE(s == fmi3OK || s == fmi3Error) << s;
    if (s == fmi3Error) {
      ++refused;
      ASSERT_EQ(u.log.size(), 1u);
      EXPECT_EQ(u.log[0].message.rfind("fmi3DeserializeFMUState: ", 0), 0u);
      EXPECT_EQ(state, nullptr);
    }
    // Frees the state where the damaged copy was taken; after a refusal the pointer is still null.
    FMI(*binary_, fmi3FreeFMUState)(u.handle(), &state);
  }
  EXPECT_GE(refused, 3u) << "the empty and the cut states at least";
  std::string rest;
  steps(u, 10, 30, &rest);
  // Ten steps came before the damage, so the rest of the reference starts at byte 800.
  EXPECT_EQ(rest, expected.substr(10 * 80));
}

TEST_F(UnitState, OnlyStatesTheInstanceHandedOutAreTakenBack) {
  UnitInstance a(*binary_), b(*binary_);
  a.initialise();
  b.initialise();
  fmi3FMUState state = nullptr, copy = nullptr;
  ASSERT_EQ(FMI(*binary_, fmi3GetFMUState)(a.handle(), &state), fmi3OK);
  EXPECT_EQ(FMI(*binary_, fmi3SetFMUState)(b.handle(), state), fmi3Error) << "another instance's state";
  EXPECT_EQ(b.log.back().message, "fmi3SetFMUState: the FMU state is null or was not made by this instance");
  // Freeing sets state to null, so the handle is copied first to have something to free a second
  // time.
  copy = state;
  EXPECT_EQ(FMI(*binary_, fmi3FreeFMUState)(a.handle(), &state), fmi3OK);
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(FMI(*binary_, fmi3FreeFMUState)(a.handle(), &copy), fmi3Error) << "a state freed twice";
}

TEST_F(UnitState, ATerminatedInstanceGivesItsFinalState) {
  std::string expected = whole_run(), resumed;
  UnitInstance first(*binary_);
  first.initialise();
  steps(first, 0, 12);
  ASSERT_EQ(FMI(*binary_, fmi3Terminate)(first.handle()), fmi3OK);
  std::vector<uint8_t> final_state = first.saved_state();
  fmi3FMUState state = nullptr;
  EXPECT_EQ(deserialize(first, final_state, &state), fmi3Error) << "a terminated instance's blocks have ended";
  UnitInstance second(*binary_);
  // The second instance is never initialised: the restored state alone brings it to time 12, where
  // the next steps begin.
  ASSERT_EQ(second.restore(final_state), fmi3OK);
  steps(second, 12, 30, &resumed);
  EXPECT_EQ(resumed, expected.substr(12 * 80));
}

}  // namespace
