// `brimlow --version` and `brimlow help`: the version the build was
// configured with, and the same help that --help prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"

using testing_support::brimlow;
using testing_support::run_process;

namespace {

// The version CMakeLists.txt gives the project.
std::string project_version() {
  std::ifstream in(std::string(BRIMLOW_SOURCE_DIR) + "/CMakeLists.txt");
  // The parentheses around the first iterator are needed: without them the line would declare a
  // function named text instead of a string.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch m;
  return std::regex_search(text, m, std::regex(R"(project\(brimlow VERSION ([0-9.]+))")) ? m[1].str() : "<none>";
}

TEST(Version, IsTheProjectsWithTheCheckoutsRevision) {
  auto r = run_process({brimlow(), "--version"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("brimlow " + project_version(), 0), 0u) << r.out;
  bool checkout = std::filesystem::exists(std::string(BRIMLOW_SOURCE_DIR) + "/.git");
  // The revision must be printed exactly when the source folder has a .git entry, so a build from
  // a plain source copy passes without one.
  EXPECT_EQ(r.out.find(" (git ") != std::string::npos, checkout) << r.out;
}

TEST(Help, PrintsWhatHelpOptionsPrint) {
  struct Case {
    std::vector<std::string> help, option;
  } cases[] = {
      {{"help"}, {"--help"}},
      {{"help", "block"}, {"block", "--help"}},
      {{"help", "state", "check"}, {"state", "check", "--help"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> help = {brimlow()}, option = {brimlow()};
    help.insert(help.end(), c.help.begin(), c.help.end());
    option.insert(option.end(), c.option.begin(), c.option.end());
    auto by_help = run_process(help), by_option = run_process(option);
    EXPECT_EQ(by_help.status, 0) << by_help.err;
    EXPECT_EQ(by_help.out, by_option.out) << c.help.back();
  }
  auto unknown = run_process({brimlow(), "help", "nope"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("there is no subcommand 'nope'"), std::string::npos) << unknown.err;
}

// A subcommand named first is set up alone (cli/main.cpp); `help` sets up
// them all. Each one's help must be the same either way.
TEST(Help, OfEachSubcommandAloneIsItsHelpAmongAllTheOthers) {
  auto top = run_process({brimlow(), "--help"});
  ASSERT_EQ(top.status, 0) << top.err;
  // 13 is the length of "Subcommands:\n", so reading starts at the first entry below that heading.
  std::istringstream lines(top.out.substr(top.out.find("Subcommands:\n") + 13));
  std::vector<std::string> names;
  // The list ends at the first empty line. A name starts after two blanks and runs to the next
  // one: in "  block  ..." the blank is found at 7, which gives 7 - 2 = 5 characters.
  for (std::string line; std::getline(lines, line) && !line.empty();)
    names.push_back(line.substr(2, line.find(' ', 2) - 2));
  // Guards the loop below, which would pass without checking anything if no names had been found.
  ASSERT_GE(names.size(), 2u) << top.out;
  for (const std::string& name : names) {
    auto alone = run_process({brimlow(), name, "--help"}), among_all = run_process({brimlow(), "help", name});
    EXPECT_EQ(alone.status, 0) << name << ": " << alone.err;
    EXPECT_EQ(alone.out, among_all.out) << name;
  }
}

}  // namespace
