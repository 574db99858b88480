// The libraries the command line loads on first use (sim/shipped_library.h):
// the binary links none of what they pull in, a command that reads or
// writes no MAT-file and exports nothing runs without them, and one that
// needs a broken library is refused with the library's path and exit
// status 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/fmu_unit.h"
#include "tests/support/run_process.h"

using testing_support::brimlow;
using testing_support::run_process;
using testing_support::ScratchFolder;

namespace {

namespace fs = std::filesystem;

std::string lib_folder() { return fs::path(brimlow()).parent_path().parent_path() / "lib"; }

TEST(ShippedLibraries, TheCommandLineNeedsNoMatFileArchiveOrXmlLibrary) {
  auto r = run_process({"/usr/bin/ldd", brimlow()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"libmatio", "libhdf5", "libzip", "libpugixml", "libcurl", "libcrypto", "libbrimlow_mat",
                           "libbrimlow_fmu_export"})
    EXPECT_EQ(r.out.find(name), std::string::npos) << name << " in\n" << r.out;
}

// A copy of the command line in FOLDER/bin, which finds its shipped
// libraries in FOLDER/lib and everything else in the build tree.
struct CopiedCommandLine {
  ScratchFolder folder;
  std::string bin, lib;
  CopiedCommandLine() {
    std::string root = fs::canonical(folder.path).string();
    bin = root + "/bin/brimlow";
    lib = root + "/lib";
    fs::create_directories(root + "/bin");
    fs::create_directories(lib);
    fs::copy_file(brimlow(), bin);
  }
};

struct Broken {
  const char* name;
  const char* file;
  const char* content;  // text, or the build's other shipped library, which has another entry
};

const Broken kBroken[] = {
    {"MatFileLibraryAsText", "libbrimlow_mat.so", "not a library"},
    {"MatFileLibraryWithoutItsEntry", "libbrimlow_mat.so", "libbrimlow_fmu_export.so"},
    {"ExportLibraryAsText", "libbrimlow_fmu_export.so", "not a library"},
    {"ExportLibraryWithoutItsEntry", "libbrimlow_fmu_export.so", "libbrimlow_mat.so"},
};

class BrokenLibrary : public testing::TestWithParam<Broken> {};

TEST_P(BrokenLibrary, FailsByNameOnlyTheCommandsThatNeedIt) {
  const Broken& b = GetParam();
  CopiedCommandLine cli;
  std::string broken = cli.lib + "/" + b.file;
  if (std::string(b.content).find(".so") != std::string::npos) fs::copy_file(lib_folder() + "/" + b.content, broken);
  else std::ofstream(broken) << b.content;
  std::string snapshot = cli.folder.path + "/good.mat", input(2 * 83, '\x05');
  ASSERT_EQ(run_process({brimlow(), "block", "Brimlow", "6", "--save-state", snapshot, "--out", "/dev/null"}, input).status, 0);

  struct Command {
    std::vector<std::string> args;
    std::string needs;  // the library it loads, if any
  };
  std::string mat = "libbrimlow_mat.so", exporter = "libbrimlow_fmu_export.so";
  std::string saved = cli.folder.path + "/new.mat", unit = cli.folder.path + "/unit.fmu";
  const Command commands[] = {
      {{"state", "show", snapshot}, mat},
      {{"block", "Brimlow", "6", "--load-state", snapshot, "--out", "/dev/null"}, mat},
      {{"block", "Brimlow", "6", "--save-state", saved, "--out", "/dev/null"}, mat},
      {{"export-fmu", "Brimlow", "6", "-o", unit}, exporter},
      {{"block", "Brimlow", "6", "--out", "/dev/null"}, ""},
      {{"list"}, ""},
  };
  for (const Command& c : commands) {
    std::vector<std::string> argv = {cli.bin};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = run_process(argv, input);
    std::string command = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    if (c.needs == b.file) {
      EXPECT_EQ(r.status, 3) << command;
      EXPECT_NE(r.err.find("brimlow: cannot load " + broken + ", which "), std::string::npos) << command << ": " << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << command << ": " << r.err;
    }
  }
  EXPECT_EQ(fs::exists(saved), b.file != mat);
  EXPECT_EQ(fs::exists(unit), b.file != exporter);
}

INSTANTIATE_TEST_SUITE_P(Each, BrokenLibrary, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

}  // namespace
