/*
 * Reads a sensor block's ports into a decoded step, and writes such steps as CSV cells. The header
 * and the row must give the same columns in the same order.
 */
#include "sim/decoders/sensor_table.h"

#include <cstring>

namespace sim {

namespace {

double value_of(const void* port) {
  double v;
  std::memcpy(&v, port, sizeof v);
  return v;
}

}  // namespace

SensorStep read_sensor_block(const Block& sensor) {
  double ids[kSensorSlots], tas[kSensorSlots];
  for (int slot = 0; slot < kSensorSlots; ++slot) {
    // Cell identifiers come from output ports 1 to 7, timing advances from 8 to 14.
    ids[slot] = value_of(sensor.output(1 + slot));
    tas[slot] = value_of(sensor.output(1 + kSensorSlots + slot));
  }
  return {value_of(sensor.input(0)), value_of(sensor.input(1)), value_of(sensor.input(2)), decode_sensor(ids, tas)};
}

void append_sensor_header(CsvLine& line) {
  line.text(kStepColumn).text("Lat").text("Lon").text("Alt").text("heard");
  for (int slot = 1; slot <= kSensorSlots; ++slot) {
    std::string k = std::to_string(slot);
    line.text("cell" + k).text("ta" + k).text("range" + k + "_m");
  }
}

void append_sensor_row(CsvLine& line, long step, const SensorStep& s) {
  line.integer(step).number(s.lat).number(s.lon).number(s.alt).integer(s.reading.heard);
  for (int slot = 0; slot < kSensorSlots; ++slot) {
    // Towers are packed, so with two heard, groups 3 to 7 are empty whichever slots heard them.
    // Three empty cells keep the columns aligned.
    if (slot >= s.reading.heard) {
      line.none().none().none();
      continue;
    }
    const TowerHeard& t = s.reading.towers[static_cast<size_t>(slot)];
    line.number(t.cell_id).number(t.timing_advance).number(range_metres(t.timing_advance));
  }
}

}  // namespace sim
