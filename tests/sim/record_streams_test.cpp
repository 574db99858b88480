// A run over files reads and writes its records in blocks: steps that take
// records across a block's end and fill the sink's block several times over
// allocate nothing, raw or csv.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "sim/run.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/module_fixture.h"

namespace {

constexpr long kRecordsPerBlock = (1 << 20) / (33 * 8);  // whole Brimlow 7 records in a block read

struct Case {
  const char* name;
  sim::RecordFormat format;
};

class RecordStreams : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override {
    std::remove(in_.c_str());
    std::remove(out_.c_str());
  }
  std::string in_ = "/tmp/brimlow-streams-in-" + std::to_string(getpid());
  std::string out_ = "/tmp/brimlow-streams-out-" + std::to_string(getpid());
};

// Records of 33 doubles, twice as many as a block holds.
void write_records(const std::string& path, sim::RecordFormat format) {
  std::ofstream file(path, std::ios::binary);
  for (long r = 0; r < 2 * kRecordsPerBlock; ++r) {
    for (int i = 0; i < 33; ++i) {
      double v = static_cast<double>(r * 33 + i);
      if (format == sim::RecordFormat::raw) file.write(reinterpret_cast<const char*>(&v), sizeof v);
      else file << static_cast<long>(v) << (i < 32 ? "," : "\n");
    }
  }
}

TEST_P(RecordStreams, StepsAcrossBlocksAllocateNothing) {
  write_records(in_, GetParam().format);
  sim::Model model;
  model.blocks.push_back({"block", "Model/Encoder", "Brimlow", 7, -1, {}, "", ""});
  model.sources.push_back({"input", {{"block", "frameIn"}}, in_, {}, GetParam().format, sim::SourceEnd::stop});
  model.sinks.push_back({"output", {{"block", "frameOut"}}, out_, GetParam().format});
  sim::Run run(testing_support::shared_module(), model);
  run.start();
  for (long k = 0; k < kRecordsPerBlock - 500; ++k) ASSERT_TRUE(run.step());
  testing_support::AllocationCount allocations;
  for (int k = 0; k < 1000; ++k) ASSERT_TRUE(run.step());  // the first block's end; the sink's block filled over and over
  EXPECT_EQ(allocations.count(), 0u);
  run.finish(false, true);
  run.terminate();
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordStreams,
                         ::testing::Values(Case{"raw", sim::RecordFormat::raw}, Case{"csv", sim::RecordFormat::csv}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
