// brimlow's contract with the files it is given: every bad input and every
// failed write ends the run with its exit status and a message that names
// the file and the reason, and leaves every file as it was; a reader that
// closes the pipe early ends the run quietly.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_process.h"

using testing_support::brimlow;
using testing_support::run_process;

namespace {

namespace fs = std::filesystem;

// A folder of the test's own with a capture, an old output, an unreadable
// input and a folder nobody may write to.
class Folder {
 public:
  Folder() {
    // A writable array, because mkdtemp puts the name it chose in place of the six X's.
    char pattern[] = "/tmp/brimlow-io-XXXXXX";
    path_ = mkdtemp(pattern);
    // mkdtemp makes the folder for its owner alone; opening it lets the unprivileged user of the
    // permission cases reach the files, so that they fail on the file meant and not on the folder.
    fs::permissions(path_, fs::perms::all);
    // Four chunks of 83 bytes, which chart 6 takes as four steps.
    write("capture.bin", std::string(83 * 4, '\x42'));
    write("old.bin", "the output of an earlier run\n");
    write("secret.bin", std::string(83, '\x42'));
    fs::permissions(path_ + "/secret.bin", fs::perms::none);
    std::string zeros = "0";
    for (int i = 1; i < 80; ++i) zeros += ",0";
    write("bad.csv", zeros + "\n1,2,3\n");
    fs::create_directory(path_ + "/ro");
    fs::permissions(path_ + "/ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
  ~Folder() {
    // Write permission comes back first, because nothing inside the folder could be deleted
    // without it, and remove_all would then throw out of a destructor.
    fs::permissions(path_ + "/ro", fs::perms::all);
    fs::remove_all(path_);
  }
  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before a program is started on it.
    std::ofstream(path_ + "/" + name, std::ios::binary) << text;
  }
  // Every file below the folder, hidden ones too, with its bytes.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(path_)) {
      // secret.bin has no permission bits, so an ordinary user could not read it here; it is left
      // out of the comparison and of the file count.
      if (!e.is_regular_file() || e.path().filename() == "secret.bin") continue;
      std::ifstream in(e.path(), std::ios::binary);
      all[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }

 private:
  std::string path_;
};

std::string replaced(std::string text, const std::string& folder) {
  // Replaces each "{dir}", 5 characters long, and searches again from the start. This ends because
  // the folder's own name does not contain the mark.
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, folder);
  return text;
}

// One run that must fail. The mark {dir} is replaced in the message as well as in the arguments,
// since the folder's name is known only once the case runs.
struct IoCase {
  const char* name;
  std::vector<std::string> args;  // after the program; {dir} is the test's folder
  int status;
  const char* message;            // a part of stderr
  bool unprivileged = false;      // run as a user that file permissions bind
};

// Status 3 goes with a file that cannot be used and 2 with arguments that are refused. Many rows
// name old.bin as the output, because a file with earlier content shows whether a failing run
// truncated it. On Linux, /dev/full opens but refuses writes for lack of space, and /proc/self/mem
// opens but fails when read from address 0, so these two reach the errors that come after a
// successful open.
const IoCase kCases[] = {
    {"missing input", {"block", "Brimlow", "6", "--in", "{dir}/missing.bin", "--out", "{dir}/old.bin"}, 3,
     "brimlow: cannot read {dir}/missing.bin: No such file or directory\n"},
    {"unreadable input", {"block", "Brimlow", "6", "--in", "{dir}/secret.bin", "--out", "{dir}/new.bin"}, 3,
     "brimlow: cannot read {dir}/secret.bin: Permission denied\n", true},
    {"directory input", {"block", "Brimlow", "6", "--in", "{dir}", "--out", "{dir}/old.bin"}, 3,
     "brimlow: cannot read {dir}: it is a directory\n"},
    {"input that fails to read", {"block", "Brimlow", "6", "--in", "/proc/self/mem", "--out", "{dir}/old.bin"}, 3,
     "brimlow: cannot read /proc/self/mem: Input/output error\n"},
    {"full disk as --out", {"block", "Brimlow", "6", "--in", "{dir}/capture.bin", "--out", "/dev/full",
                            "--save-state", "{dir}/state.mat"}, 3,
     "brimlow: cannot write /dev/full: No space left on device\n"},
    {"full disk as --save-state", {"block", "Brimlow", "6", "--in", "{dir}/capture.bin", "--out", "{dir}/old.bin",
                                   "--save-state", "/dev/full"}, 3,
     "brimlow: cannot write /dev/full: No space left on device\n"},
    {"full disk as --coverage", {"block", "Brimlow", "6", "--in", "{dir}/capture.bin", "--out", "{dir}/old.bin",
                                 "--coverage", "/dev/full"}, 3,
     "brimlow: cannot write /dev/full: No space left on device\n"},
    {"read-only output folder", {"block", "Brimlow", "6", "--in", "{dir}/capture.bin", "--out", "{dir}/ro/new.bin"},
     3, "brimlow: cannot write {dir}/ro/new.bin: no file can be created in {dir}/ro: Permission denied\n", true},
    {"input as output", {"block", "Brimlow", "6", "--in", "{dir}/capture.bin", "--out", "{dir}/capture.bin"}, 3,
     "brimlow: {dir}/capture.bin would be both read as an input and written as an output; name another file for "
     "one of them\n"},
    {"two outputs on one file", {"block", "Brimlow", "6", "--in", "{dir}/capture.bin", "--out", "{dir}/old.bin",
                                 "--coverage", "{dir}/old.bin"}, 3,
     "brimlow: {dir}/old.bin would be written as an output twice; name another file for one of them\n"},
    {"missing snapshot file", {"block", "Brimlow", "6", "--in", "{dir}/capture.bin", "--out", "{dir}/old.bin",
                               "--load-state", "{dir}/missing.mat"}, 3,
     "brimlow: cannot read {dir}/missing.mat: No such file or directory\n"},
    {"snapshot file that is no MAT-file", {"block", "Brimlow", "6", "--in", "{dir}/capture.bin", "--out",
                                           "{dir}/old.bin", "--load-state", "{dir}/capture.bin"}, 3,
     "brimlow: {dir}/capture.bin: damaged: not a MAT-file (level 5): its header does not end in the mark 'IM'\n"},
    {"bad record after a good one", {"block", "Brimlow", "5", "--format", "csv", "--in", "{dir}/bad.csv", "--out",
                                     "{dir}/old.bin"}, 3,
     "brimlow: {dir}/bad.csv:2: 3 fields where a record has 80; a record is frameIn_1..frameIn_80\n"},
    {"decode to a full disk", {"decode", "{dir}/capture.bin", "--out", "/dev/full"}, 3,
     "brimlow: cannot write /dev/full: No space left on device\n"},
    {"decode of a directory", {"decode", "{dir}", "--out", "{dir}/old.bin"}, 3,
     "brimlow: cannot read {dir}: it is a directory\n"},
    {"frames with a missing snapshot file", {"block", "Brimlow", "6", "--frames", "--in", "{dir}/capture.bin",
                                             "--out", "{dir}/old.bin", "--load-state", "{dir}/missing.mat"}, 3,
     "brimlow: cannot read {dir}/missing.mat: No such file or directory\n"},
    {"missing model file", {"run", "{dir}/missing.json"}, 3, "{dir}/missing.json: cannot read the model file"},
    {"unknown machine", {"block", "Elsewhere", "5", "--out", "{dir}/old.bin"}, 2,
     "is not present in the compiled state machine. Cannot continue simulation.\n"
     "brimlow: the charts the module holds are Brimlow 5, 6, 7 and Marrowfield 2\n"},
    {"chart number not whole", {"block", "Brimlow", "5.9", "--out", "{dir}/old.bin"}, 2,
     "chart: a chart number is a whole number (5, 6 or 7 of Brimlow, 2 of Marrowfield), not '5.9'\n"},
    {"negative step count", {"block", "Brimlow", "6", "--steps", "-3", "--out", "{dir}/old.bin"}, 2,
     "--steps: takes a whole number of steps from 0 up, not '-3'\n"},
    {"step count not a number", {"run", "models/default.json", "--steps", "abc"}, 2,
     "--steps: takes a whole number of steps from 0 up, not 'abc'\n"},
};

// setpriv switches user and group and drops the extra groups, any of which might still grant
// access. The closing "--" ends its own options, so those that follow go to the program.
const std::vector<std::string> kAsNobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                            "--"};

// Run as root, a case about permissions drops them; it can only where the
// unprivileged user may reach the built program (a checkout under a private
// folder is out of its reach).
bool nobody_can_run_brimlow() {
  std::vector<std::string> argv = kAsNobody;
  argv.push_back(brimlow());
  argv.push_back("--version");
  // A static local, so the trial run happens on the first call only and later cases reuse its
  // answer.
  static const bool can = run_process(argv).status == 0;
  return can;
}

std::vector<std::string> command(const IoCase& c, const Folder& folder) {
  std::vector<std::string> argv;
  // Root passes permission checks whatever the mode bits say, so only then is the prefix needed;
  // any other user is bound by them already.
  if (c.unprivileged && geteuid() == 0) argv = kAsNobody;
  argv.push_back(brimlow());
  for (const std::string& a : c.args) argv.push_back(replaced(a, folder.path()));
  return argv;
}

TEST(IoContract, EachFailureGivesItsStatusAndMessageAndChangesNoFile) {
  for (const IoCase& c : kCases) {
    if (c.unprivileged && geteuid() == 0 && !nobody_can_run_brimlow()) {
      std::printf("(%s: not run; the unprivileged user cannot reach %s)\n", c.name, brimlow().c_str());
      continue;
    }
    // A new folder for each case, removed at the end of the pass, so that nothing one case leaves
    // behind can affect the next.
    Folder folder;
    auto before = folder.files();
    // Rows without --in get one whole chunk on standard input, so an early exit is not just a lack
    // of data.
    auto r = run_process(command(c, folder), std::string(83, '\x01'));
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(replaced(c.message, folder.path())), std::string::npos) << c.name << ": " << r.err;
    // The maps hold names and bytes, so this catches a created, deleted or altered file, including
    // a temporary one left in a subfolder.
    EXPECT_EQ(folder.files(), before) << c.name << ": a file was created or changed";
    EXPECT_EQ(r.out, "") << c.name;
  }
}

TEST(IoContract, OutputsReplaceTheirTargetsWholeAtTheEnd) {
  Folder folder;
  std::string out = folder.path() + "/old.bin", state = folder.path() + "/state.mat";
  // A mode set by hand, so that a replacement file made with default permissions would be noticed
  // below.
  chmod(out.c_str(), 0640);
  auto r = run_process({brimlow(), "block", "Brimlow", "6", "--in", folder.path() + "/capture.bin", "--out", out,
                        "--save-state", state});
  ASSERT_EQ(r.status, 0) << r.err;
  auto files = folder.files();
  // 332 bytes of input are 4 chunks of 83, and each step gives 80 bytes, here all zero: 320 in
  // total. The old text must be gone entirely.
  EXPECT_EQ(files[out], std::string(4 * 80, '\0')) << "four steps, no frame yet";
  EXPECT_EQ(files[state].substr(0, 10), "MATLAB 5.0");
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  // The mask removes the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the target keeps its permissions";
  // The four are capture.bin, old.bin, bad.csv and state.mat; files() does not list secret.bin.
  EXPECT_EQ(files.size(), 4u) << "no temporary file is left beside the outputs";
}

TEST(IoContract, AReaderThatClosesThePipeEndsTheRunQuietly) {
  testing_support::Spawned run = testing_support::spawn_process({brimlow(), "block", "Brimlow", "6"});
  ASSERT_GT(run.pid, 0);
  // Lets this process's own writes to an ended run return an error instead of killing the test. It
  // comes after the spawn because an ignored signal stays ignored in a program started later,
  // which would change what is tested.
  std::signal(SIGPIPE, SIG_IGN);
  std::string chunk(83 * 1000, '\x42');  // 80000 bytes out, more than its output buffer holds
  char first[80];
  ASSERT_EQ(write(run.in, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
  // Waiting for the first record makes sure the run is already producing output when its reader
  // goes away.
  ASSERT_EQ(read(run.out, first, sizeof first), static_cast<ssize_t>(sizeof first));
  close(run.out);  // as `head -c 80` does
  // More input makes the run write into the closed pipe. The loop stops early once a write fails,
  // which means that the run no longer reads.
  for (int k = 0; k < 4 && write(run.in, chunk.data(), chunk.size()) > 0; ++k) {
  }
  // Ends the input, so a run that is still reading can finish and the read of its error text below
  // reaches its end.
  close(run.in);
  std::string error;
  char buffer[4096];
  for (ssize_t k; (k = read(run.err, buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<size_t>(k));
  close(run.err);
  int status = 0;
  waitpid(run.pid, &status, 0);
  // Tells a normal exit from death by SIGPIPE, which is the default fate of a program writing to a
  // closed pipe.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(error, "");
}

TEST(IoContract, HelpGivesTheExitStatuses) {
  for (const char* sub : {"block", "run", "simulate", "query"}) {
    auto r = run_process({brimlow(), sub, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Exit status: 0 success; 1 the simulation stopped"), std::string::npos) << sub;
    EXPECT_NE(r.out.find("130 interrupted (Ctrl-C)"), std::string::npos) << sub;
  }
}

}  // namespace
