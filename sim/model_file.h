// Model files: a model as JSON.
//
//   {
//     "name": "Brimlow",                  the model's name, the first part of its blocks' paths
//     "sample_time": 0.1,                 seconds between steps (default 1)
//     "steps": 22,                        default: until a source with "at_end": "stop" runs out
//     "checks": true,                     the run-time's bounds and integer checks (default on)
//     "coverage": "coverage.json",        record coverage and write it there
//     "blocks": [ {"name": "assembler", "machine": "Brimlow", "chart": 6,
//                  "path": "Brimlow/Link/Frame assembler",          default: NAME/BLOCK
//                  "sample_time": -1, "code_generation": false, "external_mode": false,
//                  "load_state": "half.mat", "save_state": "end.mat"} ],
//     "connections": [ {"from": "assembler.frameOut", "to": "decoder.frameIn"} ],
//     "sources": [ {"name": "capture", "to": "assembler.dataIn", "file": "capture.bin",
//                   "format": "raw", "at_end": "stop"} ],       "to" may list ports; at_end stop, zeros or hold
//     "sinks": [ {"name": "values", "from": "decoder.frameOut", "file": "values.csv", "format": "csv"} ]
//   }
//
// Files a model reads (sources, "load_state") are found from the model
// file's folder; files it writes (sinks, "save_state", "coverage") from the
// current folder. "-" is standard input or output; a sink without a file
// keeps its records in memory for the program that runs the model.
#pragma once

#include <string>

#include "sim/model.h"
#include "sim/model_check.h"

namespace sim {

// Reads and checks the model file; throws ModelError naming the file, the
// entry and what is wrong.
Model read_model_file(const std::string& path);

// The same from JSON text; `origin` names it in messages and is the folder
// that relative input files are found from.
Model parse_model(const std::string& text, const std::string& origin);

}  // namespace sim
