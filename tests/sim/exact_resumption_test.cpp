// A run cut anywhere into pieces, each piece saving its state for the next
// to load, writes exactly what one whole run writes: the bytes a piece read
// but no step used travel in its snapshot file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/run.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/module_fixture.h"
#include "tests/support/telemetry.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Frames behind noise, in a stream whose length is no multiple of a chunk.
Bytes capture() {
  Bytes s(37, 0x07);
  for (int k = 0; k < 24; ++k) {
    s.insert(s.end(), {0xAB, 0xAB, 0xAA});
    testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(k));
    s.insert(s.end(), p.begin(), p.end());
    if (k % 3 == 1) s.insert(s.end(), {0xAB, 0x01});
  }
  return s;
}

// Positions over the tower area, one csv line each.
Bytes flight() {
  std::string text;
  for (int k = 0; k < 30; ++k) {
    char line[96];
    std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g\n", 44.62 + 0.004 * k, -93.23 + 0.0065 * k, 450.0 + 7 * k);
    text += line;
  }
  return Bytes(text.begin(), text.end());
}

struct ChartCase {
  const char* machine;
  double chart;
  sim::RecordFormat format;
  Bytes input;
};

class ExactResumption : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::install_throwing_fault_handler(); }
  void TearDown() override {
    for (const std::string& f : files_) std::filesystem::remove(f);
  }
  std::string state_file(size_t piece) {
    files_.push_back("/tmp/brimlow-resume-" + std::to_string(getpid()) + "-" + std::to_string(piece) + ".mat");
    return files_.back();
  }

  // One piece of the input through one block; its outputs, raw.
  Bytes run_piece(const ChartCase& c, Bytes piece, const std::string& load, const std::string& save) {
    const sim::ChartInfo* chart = sim::find_chart(c.machine, c.chart);
    sim::Model model;
    model.blocks.push_back({"block", "Model/Block", c.machine, c.chart, -1, {}, load, save});
    sim::Source in{"input", {}, "", std::move(piece), c.format, sim::SourceEnd::stop};
    for (const sim::PortInfo& p : chart->inputs) in.to.push_back({"block", p.name});
    sim::Sink out{"output", {}, "", sim::RecordFormat::raw};
    for (const sim::PortInfo& p : chart->outputs) out.from.push_back({"block", p.name});
    model.sources.push_back(in);
    model.sinks.push_back(out);
    sim::Run run(testing_support::shared_module(), model);
    sim::RunOutcome outcome = sim::run_to_end(run);
    EXPECT_EQ(outcome.failure, sim::RunFailure::none) << (outcome.errors.empty() ? "" : outcome.errors[0].text);
    return run.sink_data("output");
  }

  // The pieces between the cuts, one after another.
  Bytes run_in_pieces(const ChartCase& c, const std::vector<size_t>& cuts) {
    Bytes out;
    std::string load;
    size_t from = 0;
    for (size_t k = 0; k <= cuts.size(); ++k) {
      size_t to = k < cuts.size() ? cuts[k] : c.input.size();
      std::string save = k < cuts.size() ? state_file(k) : "";
      Bytes piece(c.input.begin() + static_cast<long>(from), c.input.begin() + static_cast<long>(to));
      Bytes written = run_piece(c, piece, load, save);
      out.insert(out.end(), written.begin(), written.end());
      load = save;
      from = to;
    }
    return out;
  }

  std::vector<std::string> files_;
};

TEST_F(ExactResumption, PiecesCutOffRecordBoundariesWriteWhatTheWholeRunWrites) {
  const ChartCase cases[] = {{"Brimlow", 6, sim::RecordFormat::raw, capture()},
                             {"Marrowfield", 2, sim::RecordFormat::csv, flight()}};
  for (const ChartCase& c : cases) {
    Bytes whole = run_piece(c, c.input, "", "");
    ASSERT_FALSE(whole.empty());
    size_t n = c.input.size();
    // Single cuts at a spread of bytes, none on a boundary of chart 6's 83-byte
    // chunks, some inside a csv number; then several cuts in one run, two of
    // them within one record.
    const std::vector<std::vector<size_t>> cut_sets = {
        {1}, {40}, {82}, {84}, {n / 3 + 1}, {n / 2 + 5}, {n - 1}, {17, 100, 101, n / 2, n - 40}};
    for (const auto& cuts : cut_sets) {
      ASSERT_NE(cuts.front() % 83, 0u);
      EXPECT_EQ(run_in_pieces(c, cuts), whole) << c.machine << " " << c.chart << ", first cut at " << cuts.front();
    }
  }
}

TEST_F(ExactResumption, AStepAllocatesNothingWhetherOrNotAStateIsToBeSaved) {
  Bytes input;
  for (int k = 0; k < 40; ++k) input.insert(input.end(), {0x10, 0xAB, 0xAB, 0xAA});  // chunks of part-frames
  while (input.size() < 83 * 400) input.push_back(static_cast<unsigned char>(input.size() * 13));
  for (bool saving : {false, true}) {
    sim::Model model;
    model.blocks.push_back({"block", "Model/Block", "Brimlow", 6, -1, {}, "", saving ? state_file(0) : ""});
    model.sources.push_back({"input", {{"block", "dataIn"}}, "", input, sim::RecordFormat::raw, sim::SourceEnd::stop});
    model.sinks.push_back({"output", {{"block", "frameOut"}}, "/dev/null", sim::RecordFormat::raw});
    sim::Run run(testing_support::shared_module(), model);
    run.start();
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(run.step());
    testing_support::AllocationCount allocations;
    for (int k = 0; k < 300; ++k) ASSERT_TRUE(run.step());
    EXPECT_EQ(allocations.count(), 0u) << (saving ? "saving" : "not saving");
    run.finish(false, true);
    run.terminate();
  }
}

}  // namespace
