// Where the product finds what it ships beside its binaries: the module, the
// libraries it loads on first use and the default model. A binary that
// links the product (the command line, the Python extension, a
// co-simulation unit) looks beside itself first, then in the tree it was
// installed or built into.
#pragma once

#include <string>

namespace sim {

// The folder of the binary that holds this code.
std::string own_folder();

// `file` beside the binary, or in the lib folder beside the binary's folder;
// else the build tree's lib folder. Never the current folder, PATH or the
// environment.
std::string shipped_file_path(const std::string& file);

// $BRIMLOW_MODULE when it is set; else Brimlow_sfun.mexa64 where
// shipped_file_path() finds it.
std::string default_module_path();

// The built-in default model: models/default.json beside the binary, or in
// share/brimlow beside the binary's folder; else the source tree's own.
std::string default_model_path();

}  // namespace sim
