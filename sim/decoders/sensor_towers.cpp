/*
 * Steps a block of the chart once, captures two of its symbols and joins them by index into a list
 * of towers.
 */
#include "sim/decoders/sensor_towers.h"

#include <cstring>
#include <stdexcept>

#include "sim/step_symbols.h"

namespace sim {

namespace {

std::vector<double> doubles_of(const std::map<std::string, ArrayValue>& symbols, const std::string& name) {
  auto it = symbols.find(name);
  // Another class is refused like a missing symbol, because the bytes are copied as doubles.
  if (it == symbols.end() || it->second.cls != "double")
    throw std::runtime_error("the cell sensor's step showed no '" + name + "'");
  std::vector<double> v(it->second.count());
  if (!v.empty()) std::memcpy(v.data(), it->second.data.data(), v.size() * sizeof(double));
  return v;
}

}  // namespace

std::vector<Tower> sensor_towers(Module& module) {
  BlockSession sensor(module, "Marrowfield", 2, "Marrowfield/Tower table/eML_blk_kernel", true);
  auto symbols = symbols_of_step(sensor, {"towerlist", "towerlatlonalt"});
  std::vector<double> ids = doubles_of(symbols, "towerlist"), places = doubles_of(symbols, "towerlatlonalt");
  size_t n = ids.size();
  // Keeps the indexes below in range: with n = 16, the tower at i = 2 takes its latitude from 2,
  // longitude from 18 and altitude from 34.
  if (places.size() != 3 * n) throw std::runtime_error("the cell sensor's tower positions do not match its towers");
  std::vector<Tower> towers;
  for (size_t i = 0; i < n; ++i)  // towerlatlonalt is stored column by column
    towers.push_back({static_cast<int>(i) + 1, ids[i], places[i], places[n + i], places[2 * n + i]});
  return towers;
}

}  // namespace sim
