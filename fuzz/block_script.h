// The block road's scripts as fuzz bytes: a block of chart 6 or chart 2 is
// started, stepped a little, given a restored state built from the bytes,
// and stepped again.
//
//   script    setup-byte record... edit... shape-byte steps-byte record...
//   setup     bit 0: chart 2 of Marrowfield (else chart 6 of Brimlow);
//             bit 1: the run-time's checks off; bits 2-3: steps before the restore
//   record    one step's inputs: 83 bytes for chart 6, three doubles for chart 2
//   edit      per snapshot element, in layout order: kind-byte body (below)
//   shape     what else the restored state gets wrong (below); most values none
//   steps     steps after the restore, mod 16
#pragma once

#include <cstdint>

namespace fuzz {

// How an element of the restored state is made (kind byte mod 8).
enum class Edit : uint8_t {
  keep,         // as the block's own snapshot holds it
  empty,        // class-byte: an empty value of one of five classes
  special,      // pick-byte: a double scalar from special_double
  same_shape,   // bytes: the element's own class and size, every byte from the input
  any_length,   // count-u16 row-bit bytes: the element's own class, any length (mod 1024), either orientation
  other_class,  // class-byte bytes: the element's own size in another class
  not_data,     // kind-byte: a struct, a cell or a text
  raw_double,   // 8 bytes: a double scalar of any bit pattern
};
constexpr int kEdits = 8;

// What the shape byte (mod 16) does to the whole state; 0 to 11 leave it.
enum class Shape : uint8_t {
  other_checksum = 12,  // one number of chartChecksum changed
  renamed_item = 13,    // an item's name changed
  fewer_items = 14,     // the last item left out
  not_a_struct = 15,    // a double in place of the state
};
constexpr int kShapes = 16;
constexpr int kMaxSteps = 16;
constexpr int kMaxLength = 1024;

}  // namespace fuzz
