// Model files: the fuzz bytes are a model file's text, read and checked as
// the command line reads one. A refused text gives a ModelError naming the
// file, never another exception; an accepted model steps its blocks in an
// order that holds each block once, and when it can be a co-simulation
// unit, the model file the unit carries reads back as the same blocks and
// connections, as the unit's binary reads it.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "fuzz/target.h"
#include "sim/fmu/unit.h"
#include "sim/model_check.h"
#include "sim/model_file.h"

namespace {

constexpr const char* kOrigin = "/nonexistent/fuzz.json";

bool same_blocks(const sim::Model& a, const sim::Model& b) {
  if (a.blocks.size() != b.blocks.size()) return false;
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    const sim::ModelBlock &x = a.blocks[i], &y = b.blocks[i];
    if (x.name != y.name || x.path != y.path || x.machine != y.machine || x.chart != y.chart ||
        x.sample_time != y.sample_time || x.host.code_generation != y.host.code_generation ||
        x.host.external_mode != y.host.external_mode)
      return false;
  }
  return true;
}

bool same_connections(const sim::Model& a, const sim::Model& b) {
  if (a.connections.size() != b.connections.size()) return false;
  for (size_t i = 0; i < a.connections.size(); ++i) {
    if (a.connections[i].from.text() != b.connections[i].from.text() ||
        a.connections[i].to.text() != b.connections[i].to.text())
      return false;
  }
  return true;
}

void expect_step_order(const sim::Model& model) {
  std::vector<size_t> order = sim::step_order(model), all(model.blocks.size());
  std::iota(all.begin(), all.end(), size_t{0});
  std::sort(order.begin(), order.end());
  if (order != all) fuzz::finding("model file: the step order does not hold every block exactly once");
}

// The model file a unit of the model carries, read back.
void expect_unit_text_reads_back(const sim::Model& model) {
  std::string text;
  try {
    text = fmu::unit_model_text(model, {});
  } catch (const sim::ModelError&) {
    return;  // a model that cannot be a unit
  }
  try {
    sim::Model back = sim::parse_model(text, kOrigin);
    if (!same_blocks(model, back) || !same_connections(model, back))
      fuzz::finding("model file: a unit's model file reads back as other blocks or connections");
  } catch (const sim::ModelError& e) {
    fuzz::finding(std::string("model file: a unit's model file is refused: ") + e.what());
  }
}

int run_model_file(const uint8_t* data, size_t size) {
  fuzz::LiveValues before = fuzz::LiveValues::now();
  try {
    sim::Model model = sim::parse_model(std::string(reinterpret_cast<const char*>(data), size), kOrigin);
    expect_step_order(model);
    expect_unit_text_reads_back(model);
  } catch (const sim::ModelError& e) {
    if (std::string(e.what()).rfind(kOrigin, 0) != 0)
      fuzz::finding(std::string("model file: a refusal does not name the file: ") + e.what());
  } catch (const std::exception& e) {
    fuzz::finding(std::string("model file: a text raised something other than a model error: ") + e.what());
  }
  fuzz::expect_back_at(before, "model file");
  return 0;
}

}  // namespace

BRIMLOW_FUZZ_TARGET(model_file, run_model_file)
