// Instances side by side in one process: each has its own blocks and
// stream state, units of different archives do not disturb each other, and
// freeing an instance gives back every value and the module's lock.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/arrays/host_inspect.h"
#include "mex_services.h"
#include "tests/support/fmu_unit.h"
#include "tests/support/telemetry.h"

using namespace testing_support;

namespace {

// Frames of the built-in flight from frame `first` on, behind headers, cut
// into the assembler's 83-byte chunks and shifted by `offset` bytes.
std::string stream(int first, int frames, int offset) {
  std::string s(static_cast<size_t>(offset), '\x55');
  for (int k = first; k < first + frames; ++k) {
    Payload p = encode_payload(telemetry(k));
    s += "\xab\xab\xaa" + std::string(p.begin(), p.end());
  }
  return s.substr(0, s.size() / 83 * 83);
}

void step_one(UnitInstance& unit, const std::string& input, size_t k, size_t record, std::string& out) {
  unit.set_inputs(input, k * record);
  ASSERT_EQ(unit.step(static_cast<double>(k), 1), fmi3OK) << unit.log.back().message;
  unit.append_outputs(out);
}

TEST(UnitInstances, TwoAssemblersSideBySideKeepTheirStreamsApart) {
  std::string a = stream(0, 20, 5), b = stream(40, 20, 61);
  ScratchFolder folder;
  UnitBinary binary(export_unit(folder, "assembler", {"Brimlow", "6"}));
  UnitInstance first(binary), second(binary);
  first.initialise();
  second.initialise();
  std::string out_a, out_b;
  for (size_t k = 0; k < a.size() / 83; ++k) {
    step_one(first, a, k, 83, out_a);
    step_one(second, b, k, 83, out_b);
  }
  EXPECT_EQ(out_a, block_output("Brimlow", "6", a));
  EXPECT_EQ(out_b, block_output("Brimlow", "6", b));
  EXPECT_NE(out_a, out_b);
}

TEST(UnitInstances, UnitsOfDifferentArchivesInOneProcessDoNotDisturbEachOther) {
  size_t live_before = host_live_arrays();
  std::string capture = stream(0, 24, 17), frames;
  for (int k = 0; k < 24; ++k) {
    Payload p = encode_payload(telemetry(k));
    frames += std::string(p.begin(), p.end());
  }
  ScratchFolder folder;
  UnitBinary assembler(export_unit(folder, "assembler", {"Brimlow", "6"}));
  UnitBinary decoder(export_unit(folder, "decoder", {"Brimlow", "5"}));
  UnitBinary other_assembler(export_unit(folder, "assembler2", {"Brimlow", "6", "--checks", "off"}));
  std::string out_a, out_d, out_o;
  {
    UnitInstance a(assembler), d(decoder), o(other_assembler);
    for (UnitInstance* u : {&a, &d, &o}) u->initialise();
    for (size_t k = 0; k < 24; ++k) {
      if (k < capture.size() / 83) step_one(a, capture, k, 83, out_a);
      step_one(d, frames, k, 80, out_d);
      if (k == 12) {
        o.free();  // one unit ends half way; the others go on
      } else if (k < 12) {
        step_one(o, capture, k, 83, out_o);
      }
    }
  }
  EXPECT_EQ(out_a, block_output("Brimlow", "6", capture));
  EXPECT_EQ(out_d, block_output("Brimlow", "5", frames));
  EXPECT_EQ(out_o, block_output("Brimlow", "6", capture.substr(0, 12 * 83)));
  EXPECT_EQ(host_live_arrays(), live_before) << "every value the units made is gone";
  EXPECT_FALSE(mexIsLocked()) << "terminate unlocked the module";
}

TEST(UnitInstances, TerminateEndsTheBlocksAndFreeGivesEverythingBack) {
  size_t live_before = host_live_arrays();
  ScratchFolder folder;
  UnitBinary binary(export_unit(folder, "decoder", {"Brimlow", "5"}));
  UnitInstance unit(binary);
  unit.initialise();
  EXPECT_TRUE(mexIsLocked());
  ASSERT_EQ(unit.step(0, 1), fmi3OK);
  ASSERT_EQ(FMI(binary, fmi3Terminate)(unit.handle()), fmi3OK);
  EXPECT_FALSE(mexIsLocked()) << "terminate ran every block's terminate";
  std::string out;
  EXPECT_NO_THROW(unit.append_outputs(out)) << "the last outputs stay readable";
  EXPECT_EQ(unit.step(1, 1), fmi3Error);
  unit.free();
  EXPECT_EQ(host_live_arrays(), live_before);
  // A handle that was freed is refused rather than used.
  fmi3Instance stale = nullptr;
  {
    UnitInstance again(binary);
    stale = again.handle();
  }
  EXPECT_EQ(FMI(binary, fmi3Terminate)(stale), fmi3Error);
}

}  // namespace
