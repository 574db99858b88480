/*
 * Builds the text that explains each chart's ports and the encoding of its outputs. One function
 * per chart fills a ChartNotes; notes_of gathers them in a table on its first call, and later
 * calls only look up machine name and chart number. sample_time_text words a sample time and does
 * not use that table.
 */
#include "sim/chart_notes.h"

#include <cstdio>
#include <map>
#include <utility>

#include "sim/decoders/sensor_reading.h"

namespace sim {

namespace {

// %g keeps six significant digits and drops trailing zeros, so 550.0 reads "550".
std::string number_text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

ChartNotes frame_decoder() {
  return {{{"byte", "one link frame's payload: ten values of eight bytes each, most significant byte first"}},
          {{"", "the ten values the frame carried, in the sender's own units"}},
          "value k is bytes 8k-7 to 8k of frameIn read as one IEEE double, most significant byte first"};
}

ChartNotes stream_assembler() {
  return {{{"byte", "the next 83 bytes of the link's byte stream"}},
          {{"byte", "the payload of the newest frame completed (its header 171 171 170 not included)"}},
          "frameOut repeats the last payload in every step in which no new frame completes, and is 80 zeros "
          "before the first; at most one frame completes per step"};
}

ChartNotes byte_order_encoder() {
  return {{{"", "33 values to send"}},
          {{"", "the same 33 values in link byte order"}},
          "each frameOut element holds the eight bytes of its frameIn value in reverse order (most significant "
          "first, as the link sends them): read them as bytes, not as a number"};
}

ChartNotes cell_sensor() {
  // Step, scale and mark are taken from constants, so the wording follows them when they change.
  std::string step = number_text(kMetresPerTimingAdvance) + " m";
  ChartNotes notes{{{"degrees", "the aircraft's geodetic latitude"},
                    {"degrees", "the aircraft's longitude, east positive (the towers lie near -93)"},
                    {"m", "the aircraft's height, on the towers' reference"}},
                   {},
                   "slot k (1 to 7) holds the k-th nearest tower heard in the step: CellIDk = cell identifier * " +
                       number_text(kCellIdScale) + " + " + number_text(kSlotMark) + ", TAk = timing advance + " +
                       number_text(kSlotMark) + ", the distance in steps of " + step + "; a slot that heard no "
                       "tower holds " + number_text(kSlotMark) + " in both"};
  // Order matters, as notes are matched to ports by position: all cell identifiers come first,
  // then all timing advances, so slot k has output notes k and kSensorSlots + k.
  for (int k = 1; k <= kSensorSlots; ++k)
    notes.outputs.push_back({"", "tower " + std::to_string(k) + " heard: its cell identifier, encoded"});
  for (int k = 1; k <= kSensorSlots; ++k)
    notes.outputs.push_back({step, "tower " + std::to_string(k) + " heard: its timing advance, encoded"});
  return notes;
}

}  // namespace

// The table is built once, and the returned reference stays valid while the program runs. A chart
// without an entry makes at() throw std::out_of_range, so a chart added to the catalogue needs an
// entry here too.
const ChartNotes& notes_of(const ChartInfo& chart) {
  static const std::map<std::pair<std::string, int>, ChartNotes> notes = {
      {{"Brimlow", 5}, frame_decoder()},
      {{"Brimlow", 6}, stream_assembler()},
      {{"Brimlow", 7}, byte_order_encoder()},
      {{"Marrowfield", 2}, cell_sensor()},
  };
  return notes.at({chart.machine, chart.chart});
}

std::string sample_time_text(double sample_time) {
  // -1 is a marker and not a period, so it must be caught before the last line; 0.1 gives
  // "discrete: every 0.1 s".
  if (sample_time == kInheritedSampleTime) return "inherited (-1): the block steps whenever the model around it steps";
  if (sample_time == 0) return "continuous (0)";
  return "discrete: every " + number_text(sample_time) + " s";
}

}  // namespace sim
