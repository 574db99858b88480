/*
 * Drives chart blocks, snapshot files and single commands through fixed sequences of calls, and
 * returns what each run produced as a RoadRun. Each road calls the caller's `arm` at a chosen
 * point, so a failure set up there can strike only the calls that follow. The work runs inside
 * guarded_road, which turns the expected exceptions into fields of the run, while feed and
 * outputs_of supply deterministic inputs and gather output bytes. The listener and coverage
 * settings in host::runtime() are shared by all roads, so a road that sets them must put them back
 * before it returns.
 */
#include "tests/faults/roads.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/mex/matlab_error.h"
#include "host/runtime/runtime_state.h"
#include "sim/engine.h"
#include "sim/snapshot_file.h"
#include "tests/support/module_fixture.h"
#include "tests/support/telemetry.h"

namespace testing_support {

namespace {

// Step k's inputs: link bytes for charts 5 and 6, values for 7, the
// flight's position for chart 2.
void feed(sim::Block& b, int chart, int k) {
  // The stream is two stray bytes, then four frames of a 3-byte header and an 80-byte payload: 2 +
  // 4 * 83 = 334 bytes. Chart 5 reads at offset 5, past the stray bytes and the first header, so
  // it gets the same payload at each step. Chart 6 reads 83 bytes at 83 * k % 251, which is 0, 83
  // and 166 for steps 0 to 2; the stray bytes make its windows straddle frame boundaries, and the
  // modulo keeps the read inside the stream.
  if (chart == 6 || chart == 5) {
    std::string stream = "\x01\x02";
    for (int f = 0; f < 4; ++f) {
      stream += "\xAB\xAB\xAA";
      Payload p = encode_payload(telemetry(f));
      stream.append(reinterpret_cast<const char*>(p.data()), p.size());
    }
    std::memcpy(b.input(0), stream.data() + (chart == 5 ? 5 : 83 * k % (stream.size() - 83)), b.input_bytes(0));
    return;
  }
  // The values depend on both index and step, so neither a swapped element nor a stale step goes
  // unseen: element 2 is 3.0 at step 0 and 2.0 at step 1.
  if (chart == 7) {
    for (size_t i = 0; i < 33; ++i) static_cast<double*>(b.input(0))[i] = 1.5 * static_cast<double>(i) - k;
    return;
  }
  // Elements 1 to 3 of the telemetry go to ports 0 to 2, one 8-byte double each; element 0 is not
  // fed.
  for (int p = 0; p < 3; ++p) std::memcpy(b.input(p), &telemetry(k)[static_cast<size_t>(p) + 1], 8);
}

// Counts from port 1, so output 0 never enters the recorded bytes.
std::string outputs_of(const sim::Block& b) {
  std::string s;
  for (int p = 1; p < b.outputs(); ++p) s.append(static_cast<const char*>(b.output(p)), b.output_bytes(p));
  return s;
}

// Outputs are appended only once the engine's step has returned, so a step that throws leaves just
// the bytes of the steps before it.
void step(sim::Engine& engine, sim::Block& b, int chart, int k, RoadRun& run) {
  feed(b, chart, k);
  engine.step();
  run.outputs += outputs_of(b);
}

// Runs `road`, turning the error it ends with into the run's error.
template <class F>
RoadRun guarded_road(F road) {
  // Lives outside the try block, so the outputs gathered before an exception are still returned.
  // An exception of a type not caught below passes on to the caller.
  RoadRun run;
  try {
    road(run);
  } catch (const sim::SimulationError& e) {
    run.failed = true;
    run.error = e.what();
  } catch (const host::MatlabError& e) {
    run.failed = true;
    run.error = e.text;
  } catch (const std::runtime_error& e) {  // a file that cannot be written or read
    run.failed = true;
    run.error = e.what();
  }
  return run;
}

}  // namespace

const std::vector<ChartCase>& every_chart() {
  static const std::vector<ChartCase> charts = {{"Brimlow", 5}, {"Brimlow", 6}, {"Brimlow", 7}, {"Marrowfield", 2}};
  return charts;
}

void PrintTo(const ChartCase& c, std::ostream* os) { *os << c.machine << " " << c.chart; }

RoadRun block_life(const std::string& machine, int chart, bool listening, const Arm& arm) {
  static host::DebugListener nobody;  // hooks called, nothing behind them
  // The runtime keeps a bare pointer, which is why the listener is static and the pointer is reset
  // at the end.
  host::runtime().listener = listening ? &nobody : nullptr;
  host::runtime().coverage_on = listening;
  RoadRun run = guarded_road([&](RoadRun& r) {
    sim::Engine engine(shared_module());
    sim::Block& b = engine.add_block(chart_block(machine, chart));
    // Called once the block exists, so building the engine and adding the block lie outside the
    // armed stretch.
    arm();
    engine.start();
    step(engine, b, chart, 0, r);
    step(engine, b, chart, 1, r);
    // Taken after steps 0 and 1. Step 2 then runs twice with the same inputs, once going straight
    // on and once from this restored state, and both results are recorded.
    Owned state(engine.get_sim_state(b));
    step(engine, b, chart, 2, r);
    engine.set_sim_state(b, state.get());
    step(engine, b, chart, 2, r);
    engine.terminate();
  });
  // Reached after a failed road too, since guarded_road has caught its error; otherwise the next
  // road would start with this one's listener and coverage.
  host::runtime().listener = nullptr;
  host::runtime().coverage_on = false;
  host::runtime().coverage.clear();
  return run;
}

// Leaves the runtime's listener and coverage settings untouched, and so relies on earlier roads
// having reset them.
RoadRun clean_steps(const std::string& machine, int chart, const Arm& arm) {
  return guarded_road([&](RoadRun& r) {
    sim::Engine engine(shared_module());
    sim::Block& b = engine.add_block(chart_block(machine, chart));
    arm();
    engine.start();
    for (int k = 0; k < 3; ++k) step(engine, b, chart, k, r);
    engine.terminate();
  });
}

RoadRun snapshot_file_road(const std::string& machine, int chart, const Arm& arm) {
  static host::DebugListener nobody;  // a debugger attached and coverage recorded, so their calls are made too
  host::runtime().listener = &nobody;
  host::runtime().coverage_on = true;
  // Declared outside the guarded part so that the files outlive a failure and can still be read
  // into `files_after`; the folder goes when this function returns.
  RoadFolder folder;
  const std::string state = folder.path("state.mat");
  folder.put("state.mat", "an older snapshot file\n");
  std::map<std::string, std::string> before = folder.files();
  RoadRun run = guarded_road([&](RoadRun& r) {
    sim::Engine engine(shared_module());
    sim::Block& b = engine.add_block(chart_block(machine, chart));
    engine.start();
    step(engine, b, chart, 0, r);
    step(engine, b, chart, 1, r);
    // Two steps have already run, so an armed failure can strike from the save onwards, through
    // the loading and the second engine's step.
    arm();
    // The pending bytes include a zero in the middle, so handling them as a C string would lose
    // the last one. They come back from the load and are put in the outputs.
    sim::save_snapshot_file(engine, b, state, {0x07, 0x00, 0xAB});
    engine.terminate();
    sim::Engine next(shared_module());
    sim::Block& fresh = next.add_block(chart_block(machine, chart));
    next.start();
    std::vector<unsigned char> pending = sim::load_snapshot_file(next, fresh, state);
    r.outputs.append(pending.begin(), pending.end());
    step(next, fresh, chart, 2, r);
    next.terminate();
  });
  host::runtime().listener = nullptr;
  host::runtime().coverage_on = false;
  host::runtime().coverage.clear();
  run.files_before = std::move(before);
  run.files_after = folder.files();
  return run;
}

RoadFolder::RoadFolder() {
  // In memory where the machine has such a folder: a road that fails call by call syncs its files thousands of times.
  std::error_code ec;
  // With the error_code overload a failed lookup counts as no such folder and falls back to the
  // temporary path instead of throwing.
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string pattern = (base / "brimlow-faults-XXXXXX").string();
  // mkdtemp replaces the six trailing X characters in place, so `pattern` holds the real folder
  // name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for a road: " + pattern);
  dir_ = pattern;
}

RoadFolder::~RoadFolder() {
  std::error_code ec;
  // Uses the non-throwing overload, because an exception leaving a destructor would end the
  // program.
  std::filesystem::remove_all(dir_, ec);
}

std::string RoadFolder::path(const std::string& name) const { return dir_ + "/" + name; }

void RoadFolder::put(const std::string& name, const std::string& bytes) const {
  std::ofstream(path(name), std::ios::binary) << bytes;
}

// Lists each entry, not just expected names, so a leftover temporary file shows up when two of
// these maps are compared.
std::map<std::string, std::string> RoadFolder::files() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

RoadRun command_call(const std::vector<const mxArray*>& args, const Arm& arm) {
  return guarded_road([&](RoadRun& r) {
    arm();
    Owned answer(sim::command(shared_module(), args));
    r.outputs = dump(answer.get());
  });
}

std::string dump(const mxArray* a) {
  if (!a) return "<none>";
  std::string s = host_class_name(mxGetClassID(a));
  for (mwSize d = 0; d < mxGetNumberOfDimensions(a); ++d) s += " " + std::to_string(mxGetDimensions(a)[d]);
  size_t n = mxGetNumberOfElements(a);
  if (mxIsStruct(a)) {
    for (int f = 0; f < mxGetNumberOfFields(a); ++f) s += std::string(" .") + mxGetFieldNameByNumber(a, f);
    for (size_t e = 0; e < n; ++e)
      for (int f = 0; f < mxGetNumberOfFields(a); ++f) s += " {" + dump(mxGetFieldByNumber_730(a, e, f)) + "}";
  } else if (mxIsCell(a)) {
    for (size_t e = 0; e < n; ++e) s += " {" + dump(mxGetCell_700(a, e)) + "}";
  } else if (n) {
    s.append(static_cast<const char*>(mxGetData(a)), n * mxGetElementSize(a));
  }
  return s;
}

}  // namespace testing_support
