// A model as data: blocks of the module's charts, connections from an
// output port of one block to an input port of another, sources that feed
// input ports from records, and sinks that take records from output ports.
// A model file (sim/model_file.h) describes one; the command line builds
// one for a single block.
#pragma once

#include <nlohmann/json.hpp>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/records.h"

namespace sim {

// A port of a block, as a model names it: "assembler.frameOut".
struct PortRef {
  std::string block;
  std::string port;
  std::string text() const { return block + "." + port; }
};

// How the model around a block runs it, as the host reports it to the chart.
struct HostOptions {
  bool code_generation = false;
  bool external_mode = false;
};

struct ModelBlock {
  std::string name;     // how the model's connections, sources and sinks name it
  std::string path;     // the block's path in its model: "Model/Subsystem/Chart"
  std::string machine;
  double chart = 0;     // the chart file number, passed to the module as the host gives it
  double sample_time = -1;  // -1 inherited, 0 continuous, > 0 discrete
  HostOptions host;
  std::string load_state;   // a snapshot file applied after initialise, before the first step
  std::string save_state;   // a snapshot file written after the last step
};

struct Connection {
  PortRef from, to;
};

// What a source gives once its records run out.
enum class SourceEnd {
  stop,   // the run ends: the source's records decide the number of steps
  zeros,  // every later record is all zeros (an idle link)
  hold,   // the last record again (a constant input)
  pad,    // the bytes left that do not fill a raw record, padded with zeros as one last record; then the run ends
};

struct Source {
  std::string name;
  std::vector<PortRef> to;  // a record holds these ports' elements in this order
  std::string file;         // "-" standard input; empty: the records in `data` (or `stream`, or `bytes`)
  std::vector<unsigned char> data;
  RecordFormat format = RecordFormat::raw;
  SourceEnd at_end = SourceEnd::stop;
  std::FILE* stream = nullptr;  // a stream the caller opened and closes, read instead of `data`
  std::span<const unsigned char> bytes = {};  // when not null: bytes the caller keeps, read in place instead of `data`
};

struct Sink {
  std::string name;
  std::vector<PortRef> from;  // a record holds these ports' elements in this order
  std::string file;           // "-" standard output; empty: kept in memory
  RecordFormat format = RecordFormat::raw;
};

struct Model {
  std::string origin;          // the model file, for messages; empty for a model built in memory
  std::string name;
  nlohmann::json notes;        // what the model file says of itself, for the programs that show it
  double sample_time = 1;      // the time between steps
  std::optional<long> steps;   // by default: until a source with at_end "stop" runs out
  bool checks = true;          // the run-time's checks (bounds, integer)
  std::string coverage;        // a JSON file of the coverage recorded over the run
  std::vector<ModelBlock> blocks;
  std::vector<Connection> connections;
  std::vector<Source> sources;
  std::vector<Sink> sinks;
  // Input ports the program running the model writes itself before each
  // step (a co-simulation unit's inputs); `brimlow run` leaves them zero.
  std::vector<PortRef> inputs;
};

}  // namespace sim
