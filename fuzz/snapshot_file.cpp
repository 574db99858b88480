// Snapshot files: the fuzz bytes are a snapshot file, loaded through the
// product's whole load path (the structure check, libmatio's reading, the
// element checks, the apply) into a started block of the chart the file
// names, and into one of chart 6 when it names another or none. A
// refused file leaves the block exactly as it was; an accepted one is
// applied exactly as it stands, its pending input handed back whole; and
// nothing stays behind in the host.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/target.h"
#include "host/arrays/host_inspect.h"
#include "owned_array.h"
#include "sim/chart_catalog.h"
#include "sim/engine.h"
#include "sim/mat_file.h"
#include "sim/snapshot_content.h"
#include "sim/snapshot_file.h"
#include "tests/support/module_fixture.h"

namespace {

using host::OwnedArray;

constexpr const char* kOrigin = "fuzz.mat";

const mxArray* item_value(const mxArray* state, size_t i) {
  return mxGetField_700(mxGetField_700(state, 0, "items"), i, "value");
}

bool same_bytes(const mxArray* a, const mxArray* b) {
  size_t n = mxGetNumberOfElements(a);
  if (mxGetClassID(a) != mxGetClassID(b) || n != mxGetNumberOfElements(b)) return false;
  return n == 0 || std::memcmp(mxGetData(a), mxGetData(b), n * mxGetElementSize(a)) == 0;
}

// Whether the block's element now holds the file's value: its elements
// as given, or for an empty value of a persistent variable, no value.
bool holds(const sim::SnapshotElement& e, const mxArray* given, const mxArray* now) {
  if (e.may_be_empty && given && mxIsEmpty(given)) return mxIsEmpty(now);
  return given && same_bytes(given, now);
}

std::vector<unsigned char> pending_of(const mxArray* file) {
  const mxArray* p = mxGetField_700(file, 0, "pending_input");
  if (!p || mxIsEmpty(p)) return {};
  const auto* data = static_cast<const unsigned char*>(mxGetData(p));
  return {data, data + mxGetNumberOfElements(p)};
}

// The accepted file read again on its own, element by element against the block.
void expect_applied(const std::vector<unsigned char>& bytes, const sim::ChartInfo& chart, const mxArray* now,
                    const std::vector<unsigned char>& pending) {
  OwnedArray file(sim::read_mat_variable(bytes, kOrigin, "snapshot"));
  const mxArray* values = mxGetField_700(file.get(), 0, "values");
  for (size_t i = 0; i < chart.snapshot.size(); ++i) {
    if (!holds(chart.snapshot[i], mxGetCell_700(values, i), item_value(now, i)))
      fuzz::finding("snapshot file: element " + std::to_string(i + 1) + " ('" + chart.snapshot[i].name +
                    "') of an accepted file of " + chart.name() + " was not applied as the file holds it");
  }
  if (pending != pending_of(file.get()))
    fuzz::finding("snapshot file: the pending input handed back is not the file's");
}

void load_into(sim::Engine& engine, sim::Block& block, const sim::ChartInfo& chart,
               const std::vector<unsigned char>& bytes) {
  OwnedArray before(engine.get_sim_state(block));
  std::vector<unsigned char> pending;
  bool refused = true;
  try {
    pending = sim::load_snapshot_bytes(engine, block, bytes, kOrigin);
    refused = false;
  } catch (const sim::SnapshotFileError& e) {
    if (std::string(e.what()).empty()) fuzz::finding("snapshot file: a refusal gave an empty text");
  } catch (const sim::SimulationError& e) {
    if (std::string(e.what()).empty()) fuzz::finding("snapshot file: the block's refusal gave an empty text");
  }
  OwnedArray now(engine.get_sim_state(block));
  if (refused && !host_arrays_equal(before.get(), now.get()))
    fuzz::finding("snapshot file: a refused file changed the block of " + chart.name());
  if (!refused) expect_applied(bytes, chart, now.get(), pending);
}

// The chart the file names, when the module holds it, then chart 6.
std::vector<const sim::ChartInfo*> charts_to_try(const std::vector<unsigned char>& bytes) {
  std::vector<const sim::ChartInfo*> charts;
  try {
    OwnedArray file(sim::read_mat_variable(bytes, kOrigin, "snapshot"));
    bool fields = mxIsStruct(file.get()) && !mxIsEmpty(file.get());
    const mxArray* chart = fields ? mxGetField_700(file.get(), 0, "chart") : nullptr;
    const mxArray* named_machine = fields ? mxGetField_700(file.get(), 0, "machine") : nullptr;
    std::string machine;
    if (chart && named_machine && mxIsDouble(chart) && !mxIsEmpty(chart) && sim::plain_text(named_machine, machine))
      if (const sim::ChartInfo* named = sim::find_chart(machine, mxGetScalar(chart))) charts.push_back(named);
  } catch (const std::runtime_error&) {
  }
  const sim::ChartInfo* six = sim::find_chart("Brimlow", 6);
  if (charts.empty() || charts.front() != six) charts.push_back(six);
  return charts;
}

int run_snapshot_file(const uint8_t* data, size_t size) {
  fuzz::set_up();
  fuzz::LiveValues before = fuzz::LiveValues::now();
  {
    std::vector<unsigned char> bytes(data, data + size);
    sim::Engine engine(testing_support::shared_module());
    std::vector<const sim::ChartInfo*> charts = charts_to_try(bytes);
    std::vector<sim::Block*> blocks;
    for (const sim::ChartInfo* c : charts)
      blocks.push_back(&engine.add_block(testing_support::chart_block(c->machine, c->chart)));
    engine.start();
    for (size_t k = 0; k < blocks.size(); ++k) load_into(engine, *blocks[k], *charts[k], bytes);
    engine.terminate();
  }
  fuzz::expect_back_at(before, "snapshot file");
  return 0;
}

}  // namespace

BRIMLOW_FUZZ_TARGET(snapshot_file, run_snapshot_file)
