/*
 * Makes the seed files for the fuzz targets by running the known charts and saving what they
 * produce: snapshot files, model texts, port records and unit states. Each public function goes
 * over sim::known_charts and hands its bytes to write_seed. Snapshots and records come from
 * run_chart, which calls back once after the start and once after each step. Unit states instead
 * need a resource folder on disk, made by unit_resources, and an instance taken through the FMI
 * calls in order.
 */
#include "fuzz/file_seeds.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "fmu/binary/fmu_state.h"
#include "fmu/fmi3_functions.h"
#include "sim/chart_catalog.h"
#include "sim/engine.h"
#include "sim/fmu/archive_layout.h"
#include "sim/fmu/export_fmu.h"
#include "sim/fmu/unit.h"
#include "sim/records.h"
#include "sim/snapshot_file.h"
#include "tests/support/module_fixture.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

// Chart 6 of Brimlow at step 3 gives Brimlow6-step3, so seeds of different charts can share a
// folder.
std::string seed_name(const sim::ChartInfo& c, const std::string& what) {
  return c.machine + std::to_string(c.chart) + "-" + what;
}

// Element i of a port at step k: small values of the port's type that vary.
void fill_port(unsigned char* p, DTypeId type, int width, int k) {
  // At step 3 a port of width 2 gets 93 and 94 as uint8, 3 and 2 as int32, and 1.5 and 2.5 as
  // doubles. The default case writes eight bytes per element, so a narrower type needs a case of
  // its own.
  for (int i = 0; i < width; ++i) {
    double v = 0.5 * k + i;
    switch (type) {
      case SS_UINT8: p[i] = static_cast<unsigned char>((31 * k + i) & 0xff); break;
      case SS_BOOLEAN: p[i] = static_cast<unsigned char>((k + i) & 1); break;
      case SS_UINT32: { uint32_t x = static_cast<uint32_t>(k + i); std::memcpy(p + 4 * i, &x, 4); break; }
      case SS_INT32: { int32_t x = k - i; std::memcpy(p + 4 * i, &x, 4); break; }
      default: std::memcpy(p + 8 * i, &v, 8); break;
    }
  }
}

void fill_inputs(sim::Block& block, const sim::ChartInfo& c, int k) {
  for (size_t p = 0; p < c.inputs.size(); ++p)
    fill_port(static_cast<unsigned char*>(block.input(static_cast<int>(p))), c.inputs[p].type, c.inputs[p].width, k);
}

// A started block of the chart, stepped by `run` over inputs that vary.
template <class AfterStep>
void run_chart(const sim::ChartInfo& c, int steps, AfterStep after_step) {
  sim::Engine engine(testing_support::shared_module());
  sim::Block& block = engine.add_block(testing_support::chart_block(c.machine, c.chart));
  engine.start();
  // Step 0 is the started block before any inputs are filled in or any step has run. The engine is
  // local, so a callback must not keep the references it is given.
  after_step(engine, block, 0);
  for (int k = 1; k <= steps; ++k) {
    fill_inputs(block, c, k);
    engine.step();
    after_step(engine, block, k);
  }
  engine.terminate();
}

// The csv text a writer writes of the records.
std::string csv_of(const std::vector<Bytes>& records, const sim::RecordLayout& layout) {
  char* text = nullptr;
  size_t length = 0;
  std::FILE* out = open_memstream(&text, &length);
  {
    // The inner scope ends the writer before its stream is closed. Only after fclose are text and
    // length final, and the buffer is then the caller's to free.
    sim::RecordWriter w(out, "seed", sim::RecordFormat::csv, layout);
    for (size_t k = 0; k < records.size(); ++k) w.write(records[k].data(), static_cast<long>(k + 1), static_cast<double>(k));
  }
  std::fclose(out);
  std::string s(text, length);
  std::free(text);
  return s;
}

Bytes with_pick(uint8_t pick, const std::string& body) {
  // Two bytes stand before the body: the pick, then a fixed 128.
  Bytes b{pick, 128};
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Raw and csv records of the ports, and csv texts of other shapes: no
// header, a comment and a blank line, line ends CRLF, no final newline.
void write_records(const fs::path& folder, const std::string& name, uint8_t pick, const std::vector<Bytes>& records,
                   const sim::RecordLayout& layout) {
  std::string raw;
  for (const Bytes& r : records) raw.append(r.begin(), r.end());
  write_seed(folder, name + "-raw", with_pick(pick, raw));
  std::string csv = csv_of(records, layout);
  // Bit 3 of the pick marks csv, and record_seeds sets bit 2 for outputs: the csv outputs of the
  // chart at index 1 get 1 | 4 | 8 = 13. The chart index must stay below 4 to leave these bits
  // alone.
  uint8_t as_csv = pick | 8;
  write_seed(folder, name + "-csv", with_pick(as_csv, csv));
  // Everything after the first line end, which drops the header.
  std::string rows = csv.substr(csv.find('\n') + 1);
  write_seed(folder, name + "-csv-no-header", with_pick(as_csv, "# the records alone\n\n" + rows));
  std::string crlf;
  for (char ch : csv) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  write_seed(folder, name + "-csv-crlf", with_pick(as_csv, crlf));
  // Cutting one character removes the line end only because the csv text closes with one.
  write_seed(folder, name + "-csv-no-end", with_pick(as_csv, csv.substr(0, csv.size() - 1)));
}

// A unit's resource folder for a one-chart model: its model file, and the module.
std::string unit_resources(const fs::path& root, const sim::ChartInfo& c, std::string& token) {
  sim::Model model = fmu::chart_model(c.machine, c.chart, 1.0, true);
  std::string text = fmu::unit_model_text(model, {});
  fs::path folder = root / seed_name(c, "unit");
  fs::create_directories(folder);
  // The same text goes into the file and into the token below, so the two agree; changing one
  // alone would break the match.
  std::ofstream(folder / fmu::kModelFile) << text;
  // create_symlink throws if the link is already there, so each chart needs a fresh folder under
  // root.
  fs::create_symlink(testing_support::shared_module().path(), folder / fmu::kModuleFile);
  sim::Run run(testing_support::shared_module(), model);
  // The checksums for the token are taken from a started run, which is ended once the token is
  // made.
  run.engine().start();
  token = fmu::instantiation_token(text, fmu::chart_checksums(run));
  run.terminate();
  return folder.string() + "/";
}

}  // namespace

void write_seed(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened also ends here, since writing to it leaves the stream failed.
  if (!out) throw std::runtime_error("cannot write the seed " + (folder / name).string());
}

void snapshot_file_seeds(const fs::path& folder) {
  for (const sim::ChartInfo& c : sim::known_charts()) {
    run_chart(c, 9, [&](sim::Engine& engine, sim::Block& block, int k) {
      // Of the callbacks 0 to 9, those at 0, 3, 6 and 9 are kept, each giving two seeds.
      if (k % 3 != 0) return;
      write_seed(folder, seed_name(c, "step" + std::to_string(k)), sim::snapshot_file_bytes(engine, block));
      // The number and value of the pending bytes follow the step: step 3 has four bytes of 0xA3.
      Bytes pending(static_cast<size_t>(k + 1), static_cast<uint8_t>(0xA0 + k));
      write_seed(folder, seed_name(c, "step" + std::to_string(k) + "-pending"),
                 sim::snapshot_file_bytes(engine, block, pending));
    });
  }
}

void model_file_seeds(const fs::path& folder) {
  for (const sim::ChartInfo& c : sim::known_charts()) {
    sim::Model model = fmu::chart_model(c.machine, c.chart, 0.5, c.chart % 2 == 0);
    std::string text = fmu::unit_model_text(model, {});
    write_seed(folder, seed_name(c, "unit.json"), Bytes(text.begin(), text.end()));
  }
}

void record_seeds(const fs::path& folder) {
  const std::vector<sim::ChartInfo>& charts = sim::known_charts();
  for (size_t i = 0; i < charts.size(); ++i) {
    const sim::ChartInfo& c = charts[i];
    std::vector<Bytes> ins, outs;
    sim::RecordLayout in_layout{c.inputs}, out_layout{c.outputs};
    run_chart(c, 6, [&](sim::Engine&, sim::Block& block, int k) {
      // No step has filled the inputs or computed the outputs yet, so six steps give six records.
      if (k == 0) return;
      Bytes in, out;
      for (int p = 0; p < block.inputs(); ++p) {
        const auto* b = static_cast<const unsigned char*>(block.input(p));
        in.insert(in.end(), b, b + block.input_bytes(p));
      }
      for (size_t p = 0; p < c.outputs.size(); ++p) {
        // Output p of the catalogue is output p + 1 of the block; block output 0 is left out of
        // the record.
        const auto* b = static_cast<const unsigned char*>(block.output(static_cast<int>(p + 1)));
        out.insert(out.end(), b, b + c.outputs[p].bytes());
      }
      ins.push_back(in);
      outs.push_back(out);
    });
    write_records(folder, seed_name(c, "inputs"), static_cast<uint8_t>(i), ins, in_layout);
    write_records(folder, seed_name(c, "outputs"), static_cast<uint8_t>(i | 4), outs, out_layout);
  }
}

void fmu_state_seeds(const fs::path& folder) {
  // The process id keeps the folders of two runs at the same time apart.
  fs::path scratch = fs::temp_directory_path() / ("brimlow-fuzz-units-" + std::to_string(getpid()));
  for (const sim::ChartInfo& c : sim::known_charts()) {
    // token must be declared first: the call that initialises resources fills it.
    std::string token, resources = unit_resources(scratch, c, token);
    // release hands the instance over to the plain FMI handle, and fmi3FreeInstance ends it below.
    fmi3Instance in = fmu::create_instance("seed", token, resources, {}).release();
    auto& instance = *static_cast<fmu::Instance*>(in);
    write_seed(folder, seed_name(c, "instantiated"), fmu::capture_state(instance));
    fmi3EnterInitializationMode(in, false, 0, 0, false, 0);
    write_seed(folder, seed_name(c, "initialisation"), fmu::capture_state(instance));
    fmi3ExitInitializationMode(in);
    for (int k = 0; k < 4; ++k) {
      fmi3Boolean event = false, stop = false, early = false;
      fmi3Float64 last = 0;
      // Each step starts where the last one ended, at times 0, 1, 2 and 3 with a length of 1.
      fmi3DoStep(in, k, 1.0, false, &event, &stop, &early, &last);
    }
    write_seed(folder, seed_name(c, "step4"), fmu::capture_state(instance));
    fmi3FreeInstance(in);
  }
  // remove_all deletes the symbolic links themselves, so the module they point to stays.
  fs::remove_all(scratch);
}

}  // namespace fuzz
