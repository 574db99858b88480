// A decoded capture's frames as csv rows: per frame its number, step and
// offset, then its ten values, in the texts of sim/csv_format.h, a comma
// between fields and a line's end after each row. The rows of a batch are
// written straight into one block of text.
#pragma once

#include "sim/decoders/capture_batch.h"
#include "sim/text_block.h"

namespace sim {

// Appends a row per frame of the batch to the text.
void append_frame_rows(TextBlock& text, const CaptureBatch& batch);

}  // namespace sim
