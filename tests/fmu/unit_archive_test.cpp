// What a unit's archive holds and that it stands on its own: the binary
// exports the interface's functions and nothing else, every library in it
// finds the others relative to itself, and an importer that knows nothing
// of this project runs it from wherever it was unpacked, in a clean
// environment, saving and restoring its state on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/fmu_unit.h"
#include "tests/support/run_process.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::set<std::string> exported(const std::string& file) {
  std::set<std::string> names;
  for (const std::string& l : lines(run_process({"/usr/bin/nm", "-D", "--defined-only", file}).out))
    names.insert(l.substr(l.find_last_of(' ') + 1));
  return names;
}

std::vector<std::string> runpaths(const std::string& file) {
  std::vector<std::string> paths;
  for (const std::string& l : lines(run_process({"/usr/bin/readelf", "-d", file}).out)) {
    size_t at = l.find("runpath: [");
    if (at == std::string::npos) at = l.find("rpath: [");
    if (at != std::string::npos) paths.push_back(l.substr(l.find('[') + 1, l.find(']') - l.find('[') - 1));
  }
  return paths;
}

// The functions of Co-Simulation with those every interface type shares.
const char* const kCoSimulationFunctions[] = {
    "fmi3GetVersion", "fmi3SetDebugLogging", "fmi3InstantiateCoSimulation", "fmi3FreeInstance",
    "fmi3EnterInitializationMode", "fmi3ExitInitializationMode", "fmi3EnterEventMode", "fmi3Terminate", "fmi3Reset",
    "fmi3GetFloat32", "fmi3GetFloat64", "fmi3GetInt8", "fmi3GetUInt8", "fmi3GetInt16", "fmi3GetUInt16",
    "fmi3GetInt32", "fmi3GetUInt32", "fmi3GetInt64", "fmi3GetUInt64", "fmi3GetBoolean", "fmi3GetString",
    "fmi3GetBinary", "fmi3GetClock", "fmi3SetFloat32", "fmi3SetFloat64", "fmi3SetInt8", "fmi3SetUInt8",
    "fmi3SetInt16", "fmi3SetUInt16", "fmi3SetInt32", "fmi3SetUInt32", "fmi3SetInt64", "fmi3SetUInt64",
    "fmi3SetBoolean", "fmi3SetString", "fmi3SetBinary", "fmi3SetClock", "fmi3GetNumberOfVariableDependencies",
    "fmi3GetVariableDependencies", "fmi3GetFMUState", "fmi3SetFMUState", "fmi3FreeFMUState",
    "fmi3SerializedFMUStateSize", "fmi3SerializeFMUState", "fmi3DeserializeFMUState",
    "fmi3GetDirectionalDerivative", "fmi3GetAdjointDerivative", "fmi3EnterConfigurationMode",
    "fmi3ExitConfigurationMode", "fmi3GetIntervalDecimal", "fmi3GetIntervalFraction", "fmi3GetShiftDecimal",
    "fmi3GetShiftFraction", "fmi3SetIntervalDecimal", "fmi3SetIntervalFraction", "fmi3SetShiftDecimal",
    "fmi3SetShiftFraction", "fmi3EvaluateDiscreteStates", "fmi3UpdateDiscreteStates", "fmi3EnterStepMode",
    "fmi3GetOutputDerivatives", "fmi3DoStep"};

TEST(UnitArchive, TheBinaryExportsTheInterfacesFunctionsAndNothingElse) {
  ScratchFolder folder;
  UnpackedUnit unit = export_unit(folder, "assembler", {"Brimlow", "6"});
  std::set<std::string> names = exported(unit.dir + "/binaries/x86_64-linux/assembler.so");
  for (const char* f : kCoSimulationFunctions) EXPECT_TRUE(names.count(f)) << f;
  for (const std::string& n : names) EXPECT_EQ(n.rfind("fmi3", 0), 0u) << n;
}

TEST(UnitArchive, EveryLibraryFindsTheOthersRelativeToItself) {
  ScratchFolder folder;
  UnpackedUnit unit = export_unit(folder, "assembler", {"Brimlow", "6"});
  for (const char* file : {"binaries/x86_64-linux/assembler.so", "binaries/x86_64-linux/libbrimlow_host.so",
                           "resources/Brimlow_sfun.mexa64"}) {
    ASSERT_TRUE(fs::exists(unit.dir + "/" + file)) << file;
    for (const std::string& p : runpaths(unit.dir + "/" + file)) EXPECT_EQ(p, "$ORIGIN") << file;
  }
  EXPECT_TRUE(fs::exists(unit.dir + "/resources/model.json"));
}

// The importer's own process with an empty environment, the unit unpacked
// into a folder of its own: everything of the project it loads comes from
// there, and its outputs, with a restart from serialized bytes half way,
// are the block road's.
TEST(UnitArchive, AnIndependentImporterRunsTheUnitFromWhereverItIsUnpacked) {
  ScratchFolder folder;
  UnpackedUnit unit = export_unit(folder, "assembler", {"Brimlow", "6"});
  std::string moved = folder.path + "/elsewhere";
  fs::rename(unit.dir, moved);
  std::string capture = std::string(BRIMLOW_SOURCE_DIR) + "/models/capture.bin", out = folder.path + "/out.bin";
  ProcessResult r = run_process({"/usr/bin/env", "-i", BRIMLOW_FMU_IMPORTER, moved, "--in", capture, "--out", out,
                                 "--restart-at", "9"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream got_in(out, std::ios::binary), capture_in(capture, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(got_in)), std::istreambuf_iterator<char>());
  std::string input((std::istreambuf_iterator<char>(capture_in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, block_output("Brimlow", "6", input.substr(0, input.size() / 83 * 83)));
  std::set<std::string> ours;
  for (const std::string& l : lines(r.err)) {
    if (l.rfind("loaded: ", 0) != 0) continue;
    std::string path = l.substr(8), name = fs::path(path).filename().string();
    if (name == "assembler.so" || name == "libbrimlow_host.so" || name == "Brimlow_sfun.mexa64") {
      ours.insert(name);
      EXPECT_EQ(fs::weakly_canonical(path).string().rfind(fs::canonical(moved).string(), 0), 0u) << path;
    }
    EXPECT_EQ(path.find(BRIMLOW_SOURCE_DIR), std::string::npos) << "nothing from the build tree: " << path;
  }
  EXPECT_EQ(ours.size(), 3u);
}

}  // namespace
