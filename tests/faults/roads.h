// The roads that the fault sweeps fail call by call: a block's whole life,
// a fresh block's few clean steps, and one command-road call.
#pragma once

#include <string>
#include <vector>

#include "tests/faults/fault_sweep.h"
#include "tests/support/command_call.h"

namespace testing_support {

// Set work widths, start, initialise, two steps, snapshot get, a step,
// snapshot set, a step, terminate; with a debugger attached and coverage
// recorded when `listening`, so that their calls are made too.
RoadRun block_life(const std::string& machine, int chart, bool listening, const Arm& arm);
// Start, three steps and terminate of a fresh block, nobody listening.
RoadRun clean_steps(const std::string& machine, int chart, const Arm& arm);

// One call of the command road with arguments made beforehand; the answer
// as bytes.
RoadRun command_call(const std::vector<const mxArray*>& args, const Arm& arm);

// A value's class, size, field names and bytes, nested values included.
std::string dump(const mxArray* a);

}  // namespace testing_support
