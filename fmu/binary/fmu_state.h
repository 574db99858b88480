// The state of an instance as bytes: a MAT-file with one variable
// `fmu_state`, a struct of
//   about        what the file holds
//   token        the unit's instantiation token
//   mode         where the instance stood: "Instantiated", "Initialization Mode" or "Step Mode"
//   steps        sample times since the start (double)
//   start_time   the unit's start time (double)
//   inputs       the input variables' values, n-by-1 columns in value-reference order (cell)
//   block_names  the blocks' names in the model's order (cell of texts)
//   blocks       each block's snapshot as a snapshot file holds it (cell)
#pragma once

#include <cstdint>
#include <vector>

#include "fmu/binary/instance.h"
#include "owned_array.h"

namespace fmu {

// The state the bytes hold, checked for its shape only: a plain function
// over outside bytes, for fuzz targets. Throws CallError naming what is
// wrong.
host::OwnedArray parse_state(const uint8_t* bytes, size_t size);

std::vector<uint8_t> capture_state(Instance& instance);

// Checks the whole state against the instance (its token, inputs and every
// block's snapshot), then applies it: a state that is refused changes
// nothing. Throws CallError.
void apply_state(Instance& instance, const uint8_t* bytes, size_t size);

// The same checks, leaving the instance as it was.
void check_state(Instance& instance, const uint8_t* bytes, size_t size);

}  // namespace fmu
