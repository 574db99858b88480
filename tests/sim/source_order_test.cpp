// A run with two sources reads each record as a run of that source alone
// does, whichever comes first and however each is read: in place (raw) or
// copied (csv), the run ending with the shorter one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sim/run.h"
#include "tests/support/module_fixture.h"

namespace {

constexpr size_t kChunk = 83;        // a record of the assembler (Brimlow 6)
constexpr int kEncoderValues = 33;   // of the byte-order encoder (Brimlow 7)

struct Feed {
  std::string block;
  double chart;
  std::string in, out;
  sim::RecordFormat format;
  std::vector<unsigned char> data;
};

// The fixed seed gives the same bytes on each call. Three bytes of 171 (0xAB) come every 97 bytes;
// as a record has 83, each such run starts 14 bytes further into a record than the one before,
// wrapping round at its end.
Feed assembler_feed(size_t records) {
  std::mt19937 random(6);
  std::vector<unsigned char> bytes(records * kChunk);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 97 < 3 ? 171 : static_cast<unsigned char>(random());
  return {"assembler", 6, "dataIn", "frameOut", sim::RecordFormat::raw, std::move(bytes)};
}

Feed encoder_feed(size_t records, sim::RecordFormat format) {
  std::vector<unsigned char> data;
  std::string text;
  for (size_t r = 0; r < records; ++r) {
    for (int i = 0; i < kEncoderValues; ++i) {
      // No two values of a feed are equal, so a record read twice, skipped or shifted shows in the
      // output. A quarter is exact both in binary and in the six decimals of std::to_string:
      // record 1, value 2 is 35.25, written "35.250000".
      double v = static_cast<double>(r) * kEncoderValues + i + 0.25;
      if (format == sim::RecordFormat::csv) {
        text += std::to_string(v) + (i + 1 < kEncoderValues ? "," : "\n");
      } else {
        const auto* b = reinterpret_cast<const unsigned char*>(&v);
        data.insert(data.end(), b, b + sizeof v);
      }
    }
  }
  if (format == sim::RecordFormat::csv) data.assign(text.begin(), text.end());
  return {"encoder", 7, "frameIn", "frameOut", format, std::move(data)};
}

// The order of `feeds` becomes the order of the blocks, sources and sinks. The data is copied into
// the model, so one feed can serve both the joint run and its run alone.
sim::Model model_of(const std::vector<const Feed*>& feeds) {
  sim::Model model;
  for (const Feed* f : feeds) {
    model.blocks.push_back({f->block, "M/" + f->block, "Brimlow", f->chart, -1, {}, "", ""});
    model.sources.push_back({f->block + "-in", {{f->block, f->in}}, "", f->data, f->format, sim::SourceEnd::stop});
    model.sinks.push_back({f->block + "-out", {{f->block, f->out}}, "", sim::RecordFormat::raw});
  }
  return model;
}

struct Case {
  const char* name;
  bool assembler_first;
  sim::RecordFormat encoder_format;
  size_t assembler_records, encoder_records;
};

TEST(SourceOrder, EachSourceReadsAsItDoesAlone) {
  const Case cases[] = {
      {"in place, then copied", true, sim::RecordFormat::csv, 50, 30},
      {"copied, then in place", false, sim::RecordFormat::csv, 50, 30},
      {"both in place, the first shorter", false, sim::RecordFormat::raw, 50, 30},
      {"both in place, the second shorter", true, sim::RecordFormat::raw, 50, 30},
      {"in place, then copied and longer", true, sim::RecordFormat::csv, 20, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Feed assembler = assembler_feed(c.assembler_records), encoder = encoder_feed(c.encoder_records, c.encoder_format);
    std::vector<const Feed*> both = {&assembler, &encoder};
    if (!c.assembler_first) std::swap(both[0], both[1]);
    sim::Run together(testing_support::shared_module(), model_of(both));
    sim::RunOutcome outcome = sim::run_to_end(together);
    ASSERT_EQ(outcome.failure, sim::RunFailure::none);
    // The shorter feed ends the joint run: 50 and 30 records give 30 steps, 20 and 45 give 20.
    const size_t steps = std::min(c.assembler_records, c.encoder_records);
    EXPECT_EQ(outcome.steps, static_cast<long>(steps));
    for (const Feed* f : both) {
      sim::Model alone = model_of({f});
      // Without this limit the longer feed would run on alone past the joint run's end, and its
      // output could not match.
      alone.steps = static_cast<long>(steps);
      sim::Run run(testing_support::shared_module(), alone);
      ASSERT_EQ(sim::run_to_end(run).failure, sim::RunFailure::none);
      // Checked before the contents, since two empty or equally short outputs would also compare
      // equal.
      ASSERT_EQ(run.sink_data(f->block + "-out").size(), steps * together.sink_layout(f->block + "-out").bytes());
      EXPECT_EQ(together.sink_data(f->block + "-out"), run.sink_data(f->block + "-out")) << f->block;
    }
  }
}

}  // namespace
