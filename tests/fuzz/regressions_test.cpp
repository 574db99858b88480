// Every fuzz target replays its regression inputs (fuzz/regressions/<target>/):
// each input that once was a finding runs through the target again, here
// without libFuzzer, and must pass every check the target makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/target.h"
#include "tests/support/module_fixture.h"

namespace fs = std::filesystem;

namespace {

struct Finding : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void throw_finding(const std::string& what) { throw Finding(what); }

std::vector<uint8_t> read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> inputs_of(const std::string& target) {
  std::vector<fs::path> files;
  fs::path folder = fs::path(BRIMLOW_SOURCE_DIR) / "fuzz" / "regressions" / target;
  if (fs::is_directory(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> target_names() {
  std::vector<std::string> names;
  for (const fuzz::Target& t : fuzz::targets()) names.push_back(t.name);
  return names;
}

class Regressions : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    testing_support::install_throwing_fault_handler();
    fuzz::set_finding_handler(throw_finding);
  }
  void TearDown() override { fuzz::set_finding_handler(nullptr); }
};

TEST_P(Regressions, EveryKeptInputPassesTheTarget) {
  auto it = std::find_if(fuzz::targets().begin(), fuzz::targets().end(),
                         [&](const fuzz::Target& t) { return GetParam() == t.name; });
  ASSERT_NE(it, fuzz::targets().end());
  std::vector<fs::path> files = inputs_of(GetParam());
  ASSERT_FALSE(files.empty()) << "fuzz/regressions/" << GetParam() << " holds no input";
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::vector<uint8_t> bytes = read_all(file);
    try {
      it->run(bytes.data(), bytes.size());
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, Regressions, ::testing::ValuesIn(target_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
