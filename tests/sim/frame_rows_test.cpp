// A batch's csv rows written into one block are the rows a CsvLine makes
// field by field for the same frames, over every kind of value the text
// tells apart, and a block that already holds text is appended to.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "sim/csv_format.h"
#include "sim/decoders/frame_rows.h"

namespace {

using Limits = std::numeric_limits<double>;
constexpr int kValues = sim::kFrameValues;

double of_bits(uint64_t bits) { return std::bit_cast<double>(bits); }

// Each kind of value a row's text shows differently.
const std::vector<double>& value_kinds() {
  static const std::vector<double> table = {
      0.1, 1.0 / 3, -123456.789, 6.02214076e23, 1e-300, -2.5, 1.0, 100.0,  // ordinary
      0.0, -0.0,                                                              // signed zeros
      Limits::denorm_min(), -Limits::denorm_min(), of_bits(0x000fffffffffffff),  // subnormals
      Limits::max(), Limits::lowest(), Limits::min(), -Limits::min(),          // the largest and smallest
      Limits::infinity(), -Limits::infinity(),
      Limits::quiet_NaN(),
      -Limits::quiet_NaN(), of_bits(0x7ff0000000000001), of_bits(0x7ff8dead0000beef), of_bits(0xfff0000000000100),
  };
  return table;
}

// A frame's number, step and offset: small and large numbers, offsets
// before the capture (a loaded snapshot's bytes) and in it.
struct Place {
  long number, step;
  int64_t offset;
};
const std::vector<Place>& places() {
  static const std::vector<Place> table = {
      {1, 1, 0},
      {2, 3, -83},
      {3, 9, -1},
      {1L << 40, (1L << 40) + 7, int64_t{1} << 50},
      {std::numeric_limits<long>::max(), std::numeric_limits<long>::max(), std::numeric_limits<int64_t>::min()},
      {4, 5, std::numeric_limits<int64_t>::max()},
  };
  return table;
}

// Frames cycling through the places and values, and the batch over them.
struct Frames {
  std::vector<sim::CaptureFrame> frames;
  std::vector<double> values;
  explicit Frames(size_t count) {
    values.resize(count * kValues);
    for (size_t i = 0; i < values.size(); ++i) values[i] = value_kinds()[i % value_kinds().size()];
    for (size_t k = 0; k < count; ++k) {
      const Place& p = places()[k % places().size()];
      frames.push_back({p.number, p.step, p.offset, nullptr, values.data() + k * kValues});
    }
  }
  sim::CaptureBatch batch() const { return {frames, values}; }
};

std::string line_rows(const Frames& f) {
  sim::CsvLine line;
  std::string text;
  for (const sim::CaptureFrame& frame : f.frames)
    text += line.integer(frame.number).integer(frame.step).integer(frame.offset).elements(SS_DOUBLE, frame.values,
                                                                                        kValues).end();
  return text;
}

std::string block_rows(const Frames& f) {
  sim::TextBlock text;
  sim::append_frame_rows(text, f.batch());
  return std::string(text.text());
}

TEST(FrameRows, AreTheRowsACsvLineMakesForEveryKindOfValue) {
  // Enough frames that every value meets every field position.
  for (size_t count : {size_t{0}, size_t{1}, value_kinds().size() * places().size()}) {
    Frames f(count);
    EXPECT_EQ(block_rows(f), line_rows(f)) << count << " frames";
  }
}

TEST(FrameRows, ShowTheValuesOfARowAsTheCsvTextDoes) {
  std::vector<double> v = {0.0, -0.0, Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN(),
                           of_bits(0x7ff0000000000001), 0.1, -2.5, Limits::denorm_min(), Limits::max()};
  sim::CaptureFrame frame{12, 13, -83, nullptr, v.data()};
  sim::TextBlock text;
  sim::append_frame_rows(text, {{&frame, 1}, v});
  EXPECT_EQ(text.text(), "12,13,-83,0,-0,Inf,-Inf,NaN,NaN(0x7ff0000000000001),0.1,-2.5,5e-324,1.7976931348623157e+308\n");
}

// A second batch goes after the first, which the block keeps as its room
// grows; cleared, the block starts again at its beginning.
TEST(FrameRows, AreAppendedToTheTextTheBlockHolds) {
  Frames small(3), large(2000);
  sim::TextBlock text;
  sim::append_frame_rows(text, small.batch());
  sim::append_frame_rows(text, large.batch());
  EXPECT_EQ(text.text(), line_rows(small) + line_rows(large));
  text.clear();
  sim::append_frame_rows(text, small.batch());
  EXPECT_EQ(text.text(), line_rows(small));
}

}  // namespace
