// The command road's argument lists as fuzz bytes:
//
//   call      nlhs-byte argument...      nlhs = byte mod 3; at most 8 arguments
//   argument  kind-byte body             kind = byte mod 10, below
//
//   word      index-byte                 one of the command road's words, as text
//   text8     length-byte bytes          each byte one character (0 to 255)
//   text16    length-u16 pairs           each pair one 16-bit character, any length
//   small     byte                       the double (int8) byte: -128 to 127
//   double    8 bytes                    every bit pattern
//   special   byte                       NaN, infinities, huge, not whole, -0, ...
//   empty     byte                       an empty value of one of six classes
//   matrix    class rows cols data       up to 4x4 of double, single, uint8, int32, logical or char
//   struct    rows cols nfields (name-byte value)...   values nested, 3 deep at most
//   cell      rows cols value...         values nested
#pragma once

#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "mx_array.h"

namespace fuzz {

enum class ArgKind : uint8_t { word, text8, text16, small, raw_double, special, empty, matrix, structure, cell };
constexpr int kArgKinds = 10;
constexpr int kMaxArguments = 8;
constexpr int kMaxNlhs = 2;

// The words of the command road's protocol: commands, their sub-words and
// the machine names.
const std::vector<std::string>& command_words();

// A call read from the bytes; the arguments are owned.
struct CommandCall {
  int nlhs = 0;
  std::vector<mxArray*> args;
  ~CommandCall();
};
void read_command_call(Input& in, CommandCall& call);

// Writers for seeds: a text (a word when it is one), a whole number.
void write_text(Output& out, const std::string& text);
void write_number(Output& out, double v);

}  // namespace fuzz
