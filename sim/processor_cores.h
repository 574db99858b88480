// The processor cores this process may run on.
#pragma once

namespace sim {

// How many cores the process's affinity allows (at least one).
unsigned usable_cores();

}  // namespace sim
