// The one module that every block and command of the process uses: found
// beside the extension (sim/install_paths.h), loaded at first use and kept
// loaded for the life of the process.
#pragma once

#include "sim/module.h"

namespace brimlow_python {

sim::Module& loaded_module();

}  // namespace brimlow_python
