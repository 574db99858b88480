#include "cli/block_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cli/json_value.h"
#include "cli/state_file.h"
#include "owned_array.h"
#include "host/runtime/runtime_state.h"
#include "sim/chart_catalog.h"
#include "sim/engine.h"

namespace cli {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f && f != stdin && f != stdout) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_file(const std::string& name, bool input) {
  if (name.empty() || name == "-") return File(input ? stdin : stdout);
  std::FILE* f = std::fopen(name.c_str(), input ? "rb" : "wb");
  if (!f) throw std::runtime_error("cannot open " + name + ": " + std::strerror(errno));
  return File(f);
}

sim::BlockDesc describe(const BlockOptions& o) {
  sim::BlockDesc desc;
  desc.machine = o.machine;
  desc.chart = o.chart;
  char number[32];
  std::snprintf(number, sizeof number, "%g", o.chart);
  desc.path = o.path.empty() ? o.machine + "/Chart " + number + "/eML_blk_kernel" : o.path;
  int chart = o.chart == static_cast<int>(o.chart) ? static_cast<int>(o.chart) : -1;
  if (auto ports = sim::chart_ports(o.machine, chart)) {
    desc.inputs = ports->inputs;
    desc.outputs = ports->outputs;
  }
  return desc;
}

// What the coverage recorder counted, as the debugger command interface
// answers "coverage", written while the block is still registered.
void write_coverage(sim::Module& module, const std::string& path) {
  host::OwnedArray command(mxCreateString("sf_debug_api")), what(mxCreateString("coverage"));
  host::OwnedArray answer(sim::command(module, {command.get(), what.get()}));
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  std::string text = to_json(answer.get()).dump(2) + "\n";
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + path);
}

int report(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

}  // namespace

int run_block(const BlockOptions& o) {
  sim::Module module;
  sim::Engine engine(module);
  sim::BlockDesc desc = describe(o);
  sim::Block& block = engine.add_block(desc);

  File in = open_file(o.in, true);
  File out = open_file(o.out, false);
  // Output is flushed a pipe's capacity at a time, so that a block reading
  // this one's output through a pipe runs alongside it, not in turns.
  static char in_buffer[1 << 20], out_buffer[1 << 16];
  std::setvbuf(in.get(), in_buffer, _IOFBF, sizeof in_buffer);
  std::setvbuf(out.get(), out_buffer, _IOFBF, sizeof out_buffer);

  PortLayout inputs{desc.inputs};
  PortLayout outputs{std::vector<host::PortSpec>(desc.outputs.begin() + (desc.outputs.empty() ? 0 : 1), desc.outputs.end())};
  RecordReader reader(in.get(), o.format, inputs);
  std::vector<unsigned char> record;
  std::vector<const void*> output_ports;
  for (int p = 1; p < block.outputs(); ++p) output_ports.push_back(block.output(p));

  int status = 0;
  host::runtime().coverage_on = !o.coverage.empty();
  try {
    engine.start();
    if (!o.load_state.empty()) load_state_file(engine, block, o.load_state, o.machine, o.chart);
    long step = 0;
    bool no_inputs = inputs.bytes() == 0;
    long limit = o.steps ? *o.steps : (no_inputs ? 1 : -1);
    while (limit < 0 || step < limit) {
      if (!no_inputs) {
        if (!reader.next(record)) break;
        size_t offset = 0;
        for (int p = 0; p < block.inputs(); ++p) {
          std::memcpy(block.input(p), record.data() + offset, block.input_bytes(p));
          offset += block.input_bytes(p);
        }
      }
      engine.step();
      write_record(out.get(), o.format, outputs, output_ports);
      ++step;
    }
    if (reader.interrupted()) status = report("Simulation interrupted by the user.");
    if (status == 0 && !o.save_state.empty()) save_state_file(engine, block, o.save_state, o.machine, o.chart);
    if (!o.coverage.empty()) write_coverage(module, o.coverage);
    if (reader.trailing_bytes())
      std::fprintf(stderr, "brimlow: ignored %zu bytes at the end of the input that do not fill a step of %zu bytes\n",
                   reader.trailing_bytes(), inputs.bytes());
  } catch (const sim::SimulationError& e) {
    status = report(e.what());
  } catch (const std::runtime_error& e) {
    status = report(std::string("brimlow: ") + e.what());
  }
  std::fflush(out.get());
  try {
    engine.terminate();
  } catch (const sim::SimulationError& e) {
    status = report(e.what());
  }
  return status;
}

}  // namespace cli
