// Writes the seed corpora of the fuzz targets from the project's own
// outputs: the query commands the command line documents, with the
// checksum texts the charts hand out; snapshots and inputs of real runs of
// charts 6 and 2 over link data and a flight's positions; every encoded
// struct text the charts decode; snapshot files of every chart; the model
// files of one-chart models and of their co-simulation units; raw and csv
// records of every chart's ports; and serialized states of real instances
// of those units. Usage: brimlow_fuzz_seeds OUTDIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "charts/common/chart_definitions.h"
#include "fuzz/block_script.h"
#include "fuzz/file_seeds.h"
#include "fuzz/command_args.h"
#include "sim/chart_catalog.h"
#include "tests/support/command_call.h"
#include "tests/support/module_fixture.h"
#include "tests/support/telemetry.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  fuzz::write_seed(folder, name, bytes);
}

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// ---- command road: every query the command line documents ----
using Word = std::variant<std::string, double>;

void command_seeds(const fs::path& folder) {
  std::vector<std::vector<Word>> calls = {
      {"sf_get_check_sum"}, {"sf_get_check_sum", "machine"}, {"sf_get_check_sum", "exportedFcn"},
      {"sf_get_check_sum", "makefile"}, {"sf_get_check_sum", "target"}, {"sf_get_check_sum", "chart", 6.0},
      {"sf_get_check_sum", "library", "Marrowfield"}, {"sf_get_check_sum", "library", "Marrowfield", 2.0},
      {"sf_mex_unlock"}, {"sf_debug_api", "machines"}, {"sf_debug_api", "charts"}, {"sf_debug_api", "coverage"},
      {"sf_debug_api", "reports"}, {"sf_debug_api", "clear_coverage"}, {"sf_debug_api", "clear_reports"},
  };
  for (const chart::ChartDefinition* def : chart::kChartDefinitions) {
    std::string machine = def->machine;
    double n = def->chart_file_number;
    calls.push_back({"get_testpoint_info", machine, n});
    calls.push_back({"get_eml_resolved_functions_info", machine, n});
    calls.push_back({"get_autoinheritance_info", machine, n, std::string(def->autoinheritance_checksum)});
  }
  int k = 0;
  for (const auto& call : calls) {
    for (int nlhs = 0; nlhs <= fuzz::kMaxNlhs; nlhs += 1) {
      fuzz::Output out;
      out.byte(static_cast<uint8_t>(nlhs));
      for (const Word& w : call) {
        if (auto* text = std::get_if<std::string>(&w)) fuzz::write_text(out, *text);
        else fuzz::write_number(out, std::get<double>(w));
      }
      write_file(folder, "query-" + std::to_string(k++), out.data());
    }
  }
}

// ---- block road: real runs of charts 6 and 2 ----
// Step k's inputs: the link stream of the built-in flight, or its positions.
void write_record(fuzz::Output& out, int chart, int k) {
  if (chart == 6) {
    static const std::string stream = [] {
      std::string s(29, '\x5A');
      for (int f = 0; f < 48; ++f) {
        s += "\xAB\xAB\xAA";
        testing_support::Payload p = testing_support::encode_payload(testing_support::telemetry(f));
        s.append(reinterpret_cast<const char*>(p.data()), p.size());
      }
      return s;
    }();
    out.bytes(stream.data() + (83 * k) % (stream.size() - 83), 83);
    return;
  }
  std::array<double, testing_support::kFrameValues> t = testing_support::telemetry(k);
  for (int i = 1; i <= 3; ++i) out.raw_double(t[static_cast<size_t>(i)]);
}

// The snapshot elements of a block of the chart after `steps` steps.
std::vector<testing_support::Owned> snapshot_after(const sim::ChartInfo& c, int steps) {
  sim::Engine engine(testing_support::shared_module());
  sim::Block& block = engine.add_block(testing_support::chart_block(c.machine, c.chart));
  engine.start();
  for (int k = 0; k < steps; ++k) {
    fuzz::Output record;
    write_record(record, c.chart, k);
    size_t at = 0;
    for (int p = 0; p < block.inputs(); ++p) {
      std::memcpy(block.input(p), record.data().data() + at, block.input_bytes(p));
      at += block.input_bytes(p);
    }
    engine.step();
  }
  testing_support::Owned state(engine.get_sim_state(block));
  const mxArray* items = mxGetField_700(state.get(), 0, "items");
  std::vector<testing_support::Owned> values;
  for (size_t i = 0; i < c.snapshot.size(); ++i) values.emplace_back(mxDuplicateArray(mxGetField_700(items, i, "value")));
  return values;
}

// A script: `before` steps, the state of a run `saved_steps` long (kept as
// it is when that is 0), then `after` steps.
std::vector<uint8_t> block_script(const sim::ChartInfo& c, int before, int saved_steps, int after, bool checks_off) {
  fuzz::Output out;
  out.byte(static_cast<uint8_t>((c.chart == 2 ? 1 : 0) | (checks_off ? 2 : 0) | (before << 2)));
  for (int k = 0; k < before; ++k) write_record(out, c.chart, k);
  std::vector<testing_support::Owned> saved;
  if (saved_steps > 0) saved = snapshot_after(c, saved_steps);
  for (size_t i = 0; i < c.snapshot.size(); ++i) {
    const mxArray* v = saved.empty() ? nullptr : saved[i].get();
    if (!v || mxIsEmpty(v)) {
      out.byte(static_cast<uint8_t>(v ? fuzz::Edit::empty : fuzz::Edit::keep));
      if (v) out.byte(0);
      continue;
    }
    out.byte(static_cast<uint8_t>(fuzz::Edit::same_shape));
    out.bytes(mxGetData(v), mxGetNumberOfElements(v) * mxGetElementSize(v));
  }
  out.byte(0);  // the shape as it is
  out.byte(static_cast<uint8_t>(after));
  for (int k = 0; k < after; ++k) write_record(out, c.chart, before + k);
  return out.data();
}

void block_seeds(const fs::path& folder) {
  for (int chart : {6, 2}) {
    sim::ChartInfo c = *sim::find_chart(chart == 6 ? "Brimlow" : "Marrowfield", chart);
    int k = 0;
    for (auto [before, saved, after, checks_off] :
         std::vector<std::tuple<int, int, int, bool>>{{0, 0, 4, false}, {3, 0, 8, false}, {1, 5, 6, false},
                                                      {2, 11, 15, true}, {0, 7, 3, true}}) {
      write_file(folder, "chart" + std::to_string(chart) + "-" + std::to_string(k++),
                 block_script(c, before, saved, after, checks_off));
    }
  }
}

// ---- struct text: every encoded text of the charts ----
void text_seeds(const fs::path& folder) {
  int k = 0;
  for (const chart::ChartDefinition* def : chart::kChartDefinitions) {
    std::string joined;
    for (const char* t : def->snapshot_texts) joined += (joined.empty() ? "" : "\n") + std::string(t);
    write_file(folder, "snapshot-" + std::to_string(k), bytes_of(joined));
    std::string dwork;
    for (const char* t : def->work_vector_texts) dwork += (dwork.empty() ? "" : "\n") + std::string(t);
    if (!dwork.empty()) write_file(folder, "dwork-" + std::to_string(k), bytes_of(dwork));
    write_file(folder, "testpoint-" + std::to_string(k), bytes_of(def->testpoint_text));
    ++k;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  try {
    fs::path out = argv[1];
    command_seeds(out / "command_road");
    block_seeds(out / "block_road");
    text_seeds(out / "struct_text");
    fuzz::snapshot_file_seeds(out / "snapshot_file");
    fuzz::model_file_seeds(out / "model_file");
    fuzz::record_seeds(out / "records");
    fuzz::fmu_state_seeds(out / "fmu_state");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brimlow_fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
