// A whole model file as one unit: its inputs are the block inputs that no
// connection feeds, its outputs the ports its sinks take, and its blocks
// step in the model's order within each step.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/fmu_unit.h"
#include "tests/support/run_process.h"

using namespace testing_support;

namespace {

TEST(ModelUnit, TheDefaultModelsSourcesAndSinksBecomeTheUnitsVariables) {
  ScratchFolder folder;
  std::string model = std::string(BRIMLOW_SOURCE_DIR) + "/models/default.json";
  ProcessResult e = run_process({brimlow(), "export-fmu", "--model", model, "-o", folder.path + "/link.fmu"});
  ASSERT_EQ(e.status, 0) << e.err;
  EXPECT_NE(e.err.find("source 'capture' is left out: its ports are the unit's inputs"), std::string::npos) << e.err;
  UnpackedUnit unit = export_unit(folder, "link", {"--model", model});
  EXPECT_EQ(unit.step_size, 0.1);
  std::vector<std::string> inputs, outputs;
  for (const UnitVariable& v : unit_variables(unit)) {
    std::string text = v.name + " " + v.type + " " + std::to_string(v.elements);
    if (v.causality == "input") inputs.push_back(text);
    if (v.causality == "output") outputs.push_back(text);
  }
  EXPECT_EQ(inputs, (std::vector<std::string>{"assembler.dataIn UInt8 83", "encoder.frameIn Float64 33",
                                              "sensor.Lat Float64 1", "sensor.Lon Float64 1", "sensor.Alt Float64 1"}));
  std::vector<std::string> expected = {"decoder.frameOut Float64 10", "encoder.frameOut Float64 33"};
  for (const char* kind : {"CellID", "TA"})
    for (int k = 1; k <= 7; ++k) expected.push_back("sensor." + std::string(kind) + std::to_string(k) + " Float64 1");
  EXPECT_EQ(outputs, expected);
}

// The assembler feeds the decoder within each step: the decoder's output is
// the block road's decoder over the block road's assembler.
TEST(ModelUnit, ConnectedBlocksStepInOrderWithinEachStep) {
  ScratchFolder folder;
  UnitBinary binary(export_unit(folder, "link", {"--model", std::string(BRIMLOW_SOURCE_DIR) + "/models/default.json"}));
  std::ifstream in(std::string(BRIMLOW_SOURCE_DIR) + "/models/capture.bin", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string capture = bytes.str().substr(0, bytes.str().size() / 83 * 83);
  std::string expected = block_output("Brimlow", "5", block_output("Brimlow", "6", capture)), got;

  UnitInstance unit(binary);
  unit.initialise();
  fmi3ValueReference data_in = 1, frame_out = 6;  // assembler.dataIn, decoder.frameOut
  for (size_t k = 0; k < capture.size() / 83; ++k) {
    ASSERT_EQ(FMI(binary, fmi3SetUInt8)(unit.handle(), &data_in, 1,
                                        reinterpret_cast<const uint8_t*>(capture.data()) + 83 * k, 83),
              fmi3OK);
    ASSERT_EQ(unit.step(0.1 * static_cast<double>(k), 0.1), fmi3OK) << unit.log.back().message;
    double values[10];
    ASSERT_EQ(FMI(binary, fmi3GetFloat64)(unit.handle(), &frame_out, 1, values, 10), fmi3OK);
    got.append(reinterpret_cast<const char*>(values), sizeof values);
  }
  EXPECT_EQ(got, expected);
}

}  // namespace
