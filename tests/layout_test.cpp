// The one-way stack of the source tree, as its includes show it: the front
// ends reach the host only through the product library (and the command
// line the co-simulation exporter), co-simulation units reach it only
// through the product library and the host's public headers, and the
// charts never reach the registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every quoted include of the sources under `folder`, as "file: header".
std::vector<std::string> includes_under(const std::string& folder) {
  std::vector<std::string> found;
  fs::path root = fs::path(BRIMLOW_SOURCE_DIR) / folder;
  if (!fs::exists(root)) return found;
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (std::regex_search(line, m, include)) found.push_back(entry.path().filename().string() + ": " + m[1].str());
    }
  }
  return found;
}

bool starts_with_any(const std::string& header, std::initializer_list<const char*> folders) {
  for (const char* f : folders)
    if (header.rfind(f, 0) == 0) return true;
  return false;
}

TEST(Layout, TheFrontEndsIncludeOnlyTheProductAndThemselves) {
  for (const char* front_end : {"cli", "python"}) {
    for (const std::string& inc : includes_under(front_end)) {
      std::string header = inc.substr(inc.find(": ") + 2);
      EXPECT_TRUE(starts_with_any(header, {"cli/", "sim/", "python/"})) << front_end << "/" << inc;
    }
  }
}

TEST(Layout, CoSimulationUnitsIncludeNoHostInsidesNorModuleNorFrontEnd) {
  std::vector<std::string> includes = includes_under("fmu");
  ASSERT_FALSE(includes.empty());
  for (const std::string& inc : includes) {
    std::string header = inc.substr(inc.find(": ") + 2);
    EXPECT_FALSE(starts_with_any(header, {"host/", "charts/", "registry/", "cli/", "python/"})) << "fmu/" << inc;
  }
}

TEST(Layout, TheChartsDoNotIncludeTheRegistry) {
  std::vector<std::string> includes = includes_under("charts");
  ASSERT_FALSE(includes.empty());
  for (const std::string& inc : includes)
    EXPECT_EQ(inc.find(": registry/"), std::string::npos) << "charts/" << inc;
}

}  // namespace
