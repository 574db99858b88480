// Every fuzz target replays its regression inputs (fuzz/regressions/<target>/):
// each input that once was a finding runs through the target again, here
// without libFuzzer, and must pass every check the target makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// Makes one test of each kept input file: the folder's name selects the fuzz target, and the
// file's bytes are its input. The list of files is read before the tests run, and each test splits
// its path again to find the target. SetUp installs handlers that throw, so a finding or a fault
// leaves the target as an exception and is reported as a failure of that one input. TearDown takes
// the finding handler away again.
struct Finding : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Leaves by exception, so a target run ends at its first finding.
[[noreturn]] void throw_finding(const std::string& what) { throw Finding(what); }

std::vector<uint8_t> read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives an empty vector here, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path regressions_folder() { return fs::path(BRIMLOW_SOURCE_DIR) / "fuzz" / "regressions"; }

const fuzz::Target* target_named(const std::string& name) {
  for (const fuzz::Target& t : fuzz::targets()) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

// Every kept input: "<target>/<file>".
std::vector<std::string> kept_inputs() {
  std::vector<std::string> inputs;
  // The iterator throws if the regressions folder does not exist.
  for (const auto& folder : fs::directory_iterator(regressions_folder())) {
    if (!folder.is_directory()) continue;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      std::string file = entry.path().filename().string();
      // Hidden files are passed over, and folders below a target's folder are not searched.
      if (entry.is_regular_file() && file[0] != '.') inputs.push_back(folder.path().filename().string() + "/" + file);
    }
  }
  // Directory order is unspecified; sorting keeps the order of the tests stable.
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::string test_name(const std::string& input) {
  std::string name;
  // GoogleTest allows only letters, digits and underscores here, so "a/b-1" becomes "a_b_1".
  // Inputs that differ only in replaced characters would get the same name, which GoogleTest
  // rejects. The cast is needed because isalnum is undefined for negative values.
  for (char c : input) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class Regressions : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    testing_support::install_throwing_fault_handler();
    fuzz::set_finding_handler(throw_finding);
  }
  void TearDown() override { fuzz::set_finding_handler(nullptr); }
};

TEST_P(Regressions, PassesItsTarget) {
  std::string target = GetParam().substr(0, GetParam().find('/'));
  const fuzz::Target* t = target_named(target);
  ASSERT_NE(t, nullptr) << "fuzz/regressions/" << target << " names no fuzz target";
  std::vector<uint8_t> bytes = read_all(regressions_folder() / GetParam());
  try {
    t->run(bytes.data(), bytes.size());
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Kept, Regressions, ::testing::ValuesIn(kept_inputs()),
                         [](const auto& info) { return test_name(info.param); });
// Without this, GoogleTest would report a failure when there are no kept inputs.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Regressions);

}  // namespace
