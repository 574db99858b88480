// The table that ends the benchmarks: figures given by hand, the cells the
// table makes of them (ratios, units, targets, whether each is met, "—"
// where a benchmark did not run), and the text's columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/ratio_table.h"
#include "bench/text_table.h"

using bench::BenchFigures;
using bench::BenchResults;
using bench::TableSection;

namespace {

// A binary megabyte, 1048576 bytes, so that 1.5 * 1024 * kMB appears in the table as exactly 1536
// MB/s.
constexpr double kMB = 1 << 20;

// The cell in the row that `label` begins and the column headed `column`.
std::string cell(const std::vector<TableSection>& sections, const std::string& label, const std::string& column) {
  // The first row with the label wins, whichever section holds it, so labels have to be unique
  // across the whole table. A missing row or column comes back as text, which then fails the
  // comparison and names what was not found.
  for (const TableSection& s : sections)
    for (const auto& row : s.rows) {
      if (row.front() != label) continue;
      for (size_t c = 0; c < s.header.size(); ++c)
        if (s.header[c] == column) return row.at(c);
      return "no column " + column;
    }
  return "no row " + label;
}

// Figures are keyed by benchmark name, and a name left out stands for a benchmark that did not
// run. Times are in nanoseconds, so 350e3 shows as "350 µs".
BenchResults hand_figures() {
  BenchResults r;
  r["BM_C5Road"].processor_ns = 76;
  r["BM_C5Bare"].processor_ns = 3.1;
  r["BM_C6Road"].processor_ns = 48;
  r["BM_C6Bare"].processor_ns = 12.4;
  r["BM_C7Road"].processor_ns = 101;  // its bare kernel did not run
  r["BM_SensorStepThroughTheBlockRoad"].processor_ns = 1400;
  r["BM_SensorBareKernel"].processor_ns = 2520;
  r["BM_TwisterWords"].processor_ns = 350e3;
  r["BM_StdMt19937Words"].processor_ns = 1e6;
  r["BM_RoadWithoutABody"].processor_ns = 26;
  // The second value comes out as the rate (1536 MB/s), the third as the rate by processor time
  // (2048 MB/s) and the fourth as the peak resident memory (12.5 MB).
  r["BM_DecodeCommandRaw100MB"] = {2.5e8, 1.5 * 1024 * kMB, 2048 * kMB, 12.5 * kMB};
  // 25 MB is over the 20 MB limit, so the memory verdict is "no" although this row has no rate
  // target to meet.
  r["BM_DecodeCommandCsv100MB"] = {9e8, 300 * kMB, 320 * kMB, 25 * kMB};
  // The absent values must show as "—" while the rate beside them is still judged: 400 MB/s falls
  // short of 600.
  r["BM_PipeBlock6ToBlock5"] = {3e8, 400 * kMB, std::nullopt, std::nullopt};
  return r;
}

struct Case {
  const char* label;
  const char* column;
  const char* text;
};

// Times show three significant digits and change unit at a thousand: 3.1 is "3.10 ns", 1400 is
// "1.40 µs". Ratios below one show two decimals, so 0.5556 is "0.56×". Limits on times, ratios and
// memory are upper bounds, those on rates lower bounds.
const Case kCases[] = {
    // 76 / 3.1 = 24.52, over the limit of 12
    {"chart 5, frame decoder", "road", "76.0 ns"},
    {"chart 5, frame decoder", "bare kernel", "3.10 ns"},
    {"chart 5, frame decoder", "ratio", "24.5×"},
    {"chart 5, frame decoder", "target", "≤ 12×"},
    {"chart 5, frame decoder", "met", "no"},
    // 48 / 12.4 = 3.871, within 4
    {"chart 6, frame assembler", "ratio", "3.87×"},
    {"chart 6, frame assembler", "met", "yes"},
    {"chart 7, byte-order encoder", "road", "101 ns"},
    {"chart 7, byte-order encoder", "bare kernel", "—"},
    {"chart 7, byte-order encoder", "ratio", "—"},
    {"chart 7, byte-order encoder", "target", "≤ 4×"},
    {"chart 7, byte-order encoder", "met", "—"},
    // 1400 / 2520 = 0.5556, within 0.6
    {"chart 2, cell sensor", "road", "1.40 µs"},
    {"chart 2, cell sensor", "bare kernel", "2.52 µs"},
    {"chart 2, cell sensor", "ratio", "0.56×"},
    {"chart 2, cell sensor", "target", "≤ 0.6×"},
    {"chart 2, cell sensor", "met", "yes"},
    {"twister words / std::mt19937", "ours", "350 µs"},
    {"twister words / std::mt19937", "standard", "1.00 ms"},
    {"twister words / std::mt19937", "ratio", "0.35×"},
    {"twister words / std::mt19937", "target", "< 1×"},
    {"twister words / std::mt19937", "met", "yes"},
    {"uniforms / generate_canonical", "ratio", "—"},
    {"the road alone (a method with no body)", "time", "26.0 ns"},
    {"the road alone (a method with no body)", "target", "≤ 10 ns"},
    {"the road alone (a method with no body)", "met", "no"},
    {"a sensor step through the road", "time", "1.40 µs"},
    {"a sensor step through the road", "target", "≤ 1.5 µs"},
    {"a sensor step through the road", "met", "yes"},
    {"brimlow decode, raw out (a process)", "rate", "1536 MB/s"},
    {"brimlow decode, raw out (a process)", "target", "≥ 1024 MB/s"},
    {"brimlow decode, raw out (a process)", "met", "yes"},
    {"brimlow decode, raw out (a process)", "by processor time", "2048 MB/s"},
    {"brimlow decode, raw out (a process)", "peak resident", "12.5 MB"},
    {"brimlow decode, raw out (a process)", "under 20 MB", "yes"},
    {"brimlow decode, csv out (a process)", "target", "—"},
    {"brimlow decode, csv out (a process)", "met", "—"},
    {"brimlow decode, csv out (a process)", "under 20 MB", "no"},
    {"brimlow block 6 | brimlow block 5", "rate", "400 MB/s"},
    {"brimlow block 6 | brimlow block 5", "target", "≥ 600 MB/s"},
    {"brimlow block 6 | brimlow block 5", "met", "no"},
    {"brimlow block 6 | brimlow block 5", "by processor time", "—"},
    {"brimlow block 6 | brimlow block 5", "peak resident", "—"},
    {"decode_capture in memory", "rate", "—"},
};

TEST(RatioTable, CellsOfFiguresGivenByHand) {
  std::vector<TableSection> table = bench::ratio_table(hand_figures());
  for (const Case& c : kCases) EXPECT_EQ(cell(table, c.label, c.column), c.text) << c.label << ", " << c.column;
}

// With nothing run, every figure and every verdict is "—"; only the labels
// and the targets remain, and every row is as wide as its header.
TEST(RatioTable, NothingRunShowsOnlyDashes) {
  for (const TableSection& s : bench::ratio_table({})) {
    for (const auto& row : s.rows) {
      // Stops the test on a row of the wrong width, since the loop below indexes the header by the
      // row's columns.
      ASSERT_EQ(row.size(), s.header.size()) << s.title << ": " << row.front();
      // Column 0 is the label, which stays when nothing ran.
      for (size_t c = 1; c < row.size(); ++c) {
        if (s.header[c] == "target") continue;
        EXPECT_EQ(row[c], "—") << row.front() << ", " << s.header[c];
      }
    }
  }
}

// Widths count characters, not bytes: "×", "—" and "µ" take two or three bytes each in UTF-8, and
// padding by bytes would shift their rows. The first column is left-aligned, the other
// right-aligned after a gap of three, and each section has its own widths: "long" makes the first
// column four wide.
TEST(TextTable, ColumnsAlignAsTheEyeSeesThem) {
  std::vector<TableSection> sections = {{"First", {"a", "bb"}, {{"x×", "1"}, {"long", "—"}}},
                                        {"Second", {"name", "µs"}, {{"n", "12.5"}}}};
  EXPECT_EQ(bench::table_text(sections),
            "First\n"
            "  a      bb\n"
            "  x×      1\n"
            "  long    —\n"
            "\n"
            "Second\n"
            "  name     µs\n"
            "  n      12.5\n");
}

}  // namespace
