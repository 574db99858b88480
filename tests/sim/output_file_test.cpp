// Output files take their target's place only when committed: until then,
// and after any failure, the target is the old file, and nothing is left
// beside it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sim/output_file.h"

namespace {

namespace fs = std::filesystem;

// Writes through sim::OutputFile and looks at the target from outside at each stage. Every test
// starts in a fresh folder holding only target.bin with "old"; text() shows whose bytes a name
// gives, and entries() reveals a leftover file as one entry too many. One test follows a plain
// target up to commit(), the other takes links, a device and a folder.
class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/brimlow-out-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ + "/target.bin") << "old";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A missing file reads as an empty string.
  std::string text(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  std::string dir_;
};

TEST_F(OutputFiles, TheTargetChangesOnlyAtCommit) {
  {
    // The scope ends without commit(), so the destructor has to clean up; close() alone must not
    // publish the bytes.
    sim::OutputFile abandoned(dir_ + "/target.bin");
    abandoned.write("new", 3);
    abandoned.close();
    EXPECT_EQ(text("target.bin"), "old");
  }
  EXPECT_EQ(text("target.bin"), "old") << "a file never committed leaves the target";
  EXPECT_EQ(entries(), 1u) << "and nothing beside it";
  sim::OutputFile file(dir_ + "/target.bin");
  file.write("new", 3);
  EXPECT_EQ(text("target.bin"), "old");
  file.commit();
  EXPECT_EQ(text("target.bin"), "new");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFiles, ALinkIsWrittenThroughAndADeviceOrAnOpenFileInPlace) {
  fs::create_symlink(dir_ + "/target.bin", dir_ + "/link.bin");
  sim::OutputFile through(dir_ + "/link.bin");
  through.write("new", 3);
  through.commit();
  // Renaming a new file onto link.bin would have replaced the link itself.
  EXPECT_TRUE(fs::is_symlink(dir_ + "/link.bin")) << "the link stays a link";
  EXPECT_EQ(text("target.bin"), "new");
  int fd = memfd_create("brimlow-output-test", 0);  // a file that a link of /proc names
  ASSERT_GE(fd, 0);
  std::string in_memory = "/proc/self/fd/" + std::to_string(fd);
  sim::OutputFile linked(in_memory);
  linked.write("in memory", 9);
  linked.commit();
  char back[16] = {};
  // Reading through the original descriptor shows the bytes reached that same open file. The
  // zeroed buffer ends the nine bytes for the string comparison.
  EXPECT_EQ(pread(fd, back, sizeof back, 0), 9);
  EXPECT_STREQ(back, "in memory");
  close(fd);
  // target.bin and link.bin.
  EXPECT_EQ(entries(), 2u) << "nothing left in the test's folder";
  sim::OutputFile device("/dev/null");
  device.write("anything", 8);
  EXPECT_NO_THROW(device.commit());
  // The device must not have been replaced by a regular file.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_THROW(sim::OutputFile folder(dir_), sim::OutputError);
}

}  // namespace
