// The module exports mexFunction and nothing else.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Lists the dynamic symbols a module defines by running nm and joining what follows the last space
// of each output line, so the test can demand mexFunction alone; error text from nm lands in the
// comparison too.
std::string defined_exports(const std::string& file) {
  std::string command = "nm -D --defined-only '" + file + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string names;
  std::array<char, 512> line;
  while (pipe && fgets(line.data(), line.size(), pipe.get())) {
    std::string l = line.data();
    size_t last = l.find_last_of(' ');
    names += l.substr(last + 1);
  }
  return names;
}

TEST(ModuleExports, OnlyMexFunction) { EXPECT_EQ(defined_exports(BRIMLOW_MODULE), "mexFunction\n"); }

}  // namespace
