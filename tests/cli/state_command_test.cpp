// `brimlow state show` and `brimlow state check` against the module's own
// answers: what a saved file shows is the block's snapshot as the module
// hands it over, and a file checks as loadable only into its own chart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/json_value.h"
#include "tests/support/command_call.h"
#include "tests/support/module_fixture.h"
#include "tests/support/run_process.h"

using testing_support::brimlow;
using testing_support::ModuleTest;
using testing_support::run_process;

namespace {

// Compares what the state commands say about a saved snapshot with what the module itself reports
// after the same input. For a case, one path runs the program to save a file and prints it as
// JSON, while the other steps a block in the test's own engine and takes its state directly; the
// two must agree element by element. The remaining tests look at the shortened text form and at
// the exit status and message of the load check. Temporary names carry the process id, so
// concurrent test processes do not overwrite each other's files.
std::string temp_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("brimlow-" + std::to_string(getpid()) + "-" + name)).string();
}

// Appends each value's 8 bytes in the machine's own order, the raw form in which records are fed
// to a block, so three values make a 24-byte record.
std::string doubles(std::initializer_list<double> values) {
  std::string bytes;
  for (double v : values) bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  return bytes;
}

// Steps whose inputs leave every kind of element set: chart 6 with a frame
// half assembled, chart 2 a few draws into its random streams.
struct Case {
  const char* machine;
  int chart;
  std::string input;  // raw records
};

std::vector<Case> cases() {
  // The header bytes end at index 72, so ten bytes of the first record follow them and the rest of
  // the payload has to come from the second record.
  std::string assembler(83, '\x05');
  assembler[70] = assembler[71] = '\xAB';
  assembler[72] = '\xAA';
  return {{"Brimlow", 6, assembler + std::string(83, '\x07')},
          {"Marrowfield", 2, doubles({44.73, -93.1, 300}) + doubles({44.70, -93.0, 500})}};
}

class StateCommand : public ModuleTest {
 protected:
  // Files are removed whether the test passed or failed; std::filesystem::remove merely returns
  // false for one that was never created.
  void TearDown() override {
    for (const auto& f : files_) std::filesystem::remove(f);
    ModuleTest::TearDown();
  }
  // The file `brimlow block` saves after the case's steps.
  std::string saved(const Case& c) {
    // The path is recorded before the program runs, so a file left by a failing run is still
    // removed.
    files_.push_back(temp_path(std::string(c.machine) + std::to_string(c.chart) + ".mat"));
    auto r = run_process({brimlow(), "block", c.machine, std::to_string(c.chart), "--save-state", files_.back(),
                          "--out", "/dev/null"},
                         c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    return files_.back();
  }
  // The module's own snapshot of a block after the same steps.
  testing_support::Owned snapshot_after(const Case& c) {
    sim::Block& block = engine().add_block(testing_support::chart_block(c.machine, c.chart));
    engine().start();
    size_t record = 0;
    // One record is the input ports' bytes laid end to end, which must match how the program
    // splits its raw input for both paths to see the same steps.
    for (int p = 0; p < block.inputs(); ++p) record += block.input_bytes(p);
    // Only whole records are stepped: 166 bytes at 83 each, or 48 bytes at 24 each, give two
    // steps. The state is taken after the last one.
    for (size_t at = 0; at + record <= c.input.size(); at += record) {
      size_t offset = at;
      for (int p = 0; p < block.inputs(); ++p) {
        std::memcpy(block.input(p), c.input.data() + offset, block.input_bytes(p));
        offset += block.input_bytes(p);
      }
      engine().step();
    }
    return testing_support::Owned(engine().get_sim_state(block));
  }
  std::vector<std::string> files_;
};

TEST_F(StateCommand, ShowPrintsTheSnapshotTheBlockHandedOver) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(std::string(c.machine) + " " + std::to_string(c.chart));
    std::string file = saved(c);
    auto r = run_process({brimlow(), "state", "show", file, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::ordered_json shown = nlohmann::ordered_json::parse(r.out);
    testing_support::Owned form = snapshot_after(c);
    const mxArray* items = mxGetField_700(form.get(), 0, "items");
    EXPECT_EQ(shown["machine"], c.machine);
    EXPECT_EQ(shown["chart"], c.chart);
    EXPECT_EQ(shown["checksum"], sim::to_json(mxGetField_700(form.get(), 0, "chartChecksum")));
    // A fatal check, because the loop below indexes the printed elements by the snapshot's count.
    ASSERT_EQ(shown["elements"].size(), mxGetNumberOfElements(items));
    for (size_t i = 0; i < mxGetNumberOfElements(items); ++i) {
      const auto& e = shown["elements"][i];
      EXPECT_EQ(e["name"], testing_support::text_of(mxGetField_700(items, i, "name"))) << i;
      // The snapshot's type field is printed under the key kind.
      EXPECT_EQ(e["kind"], testing_support::text_of(mxGetField_700(items, i, "type"))) << i;
      EXPECT_EQ(e["value"], sim::to_json(mxGetField_700(items, i, "value"))) << e["name"];
    }
    // The second case adds and starts a block of its own, so the engine is reset between cases.
    reset_engine();
  }
}

TEST_F(StateCommand, ShowInTextShortensLongArraysAndNamesTheLibraryScripts) {
  auto assembler = run_process({brimlow(), "state", "show", saved(cases()[0])});
  ASSERT_EQ(assembler.status, 0) << assembler.err;
  EXPECT_NE(assembler.out.find("a snapshot of Brimlow 6"), std::string::npos) << assembler.out;
  EXPECT_NE(assembler.out.find("buffer"), std::string::npos);
  EXPECT_NE(assembler.out.find("200x1 uint8"), std::string::npos);
  EXPECT_NE(assembler.out.find("... (192 more)"), std::string::npos) << "200 bytes, 8 shown";
  EXPECT_NE(assembler.out.find("Pending input bytes: none"), std::string::npos);
  auto sensor = run_process({brimlow(), "state", "show", saved(cases()[1])});
  EXPECT_NE(sensor.out.find("state (eml_rand_mt19937ar_stateful.m)"), std::string::npos) << sensor.out;
  EXPECT_NE(sensor.out.find("... (617 more)"), std::string::npos) << "625 words, 8 shown";
}

TEST_F(StateCommand, CheckAcceptsAFileOnlyForItsOwnChart) {
  std::string file = saved(cases()[0]);
  // Status 0 means the file loads, 3 that this file cannot be loaded there, whether it is of
  // another chart or missing, and 2 that the chart asked for does not exist.
  struct Check {
    std::vector<std::string> args;
    int status;
    const char* says;
  } checks[] = {
      {{file, "--for", "Brimlow", "6"}, 0, "loads into Brimlow 6"},
      {{file, "--for", "Brimlow", "5"}, 3, "the snapshot is of Brimlow chart 6, not of Brimlow chart 5"},
      {{file, "--for", "Marrowfield", "2"}, 3, "not of Marrowfield chart 2"},
      {{file + ".missing", "--for", "Brimlow", "6"}, 3, ".missing"},
      {{file, "--for", "Brimlow", "9"}, 2, "its charts are Brimlow 5, 6, 7 and Marrowfield 2"},
  };
  for (const Check& c : checks) {
    std::vector<std::string> argv = {brimlow(), "state", "check"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = run_process(argv);
    EXPECT_EQ(r.status, c.status) << c.says << ": " << r.err;
    // Both streams are searched together, so the table need not say which one carries a message.
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
  }
}

}  // namespace
