// The block record itself, as the host and the engine build it. The module
// sees only the accessors of simstruct.h.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/arrays/record_pool.h"
#include "simstruct.h"
#include "step_tables.h"

struct SimStruct_tag;

namespace host {

struct PortSpec {
  DTypeId type = SS_DOUBLE;
  int width = 1;
  bool direct_feedthrough = true;
};

struct WorkVector {
  DTypeId type = SS_DOUBLE;
  int width = 1;
  std::vector<unsigned char> bytes;  // allocated when the block starts
};

struct RtwPair {
  int type;
  std::string name, value;
};

// How the model around the block runs; the engine sets these per block.
struct BlockSettings {
  bool code_generation = false;
  bool external_mode = false;
  int sim_state_setting = 3;
  uint32_t root_model_flags = 0;
  std::vector<int> offered_settings{SS_SETTING_BLOCK_HANDLE,        SS_SETTING_INLINABLE,
                                    SS_SETTING_TUNABLE_PARAMETER,   SS_SETTING_CODE_GENERATION_A,
                                    SS_SETTING_CODE_GENERATION_B,   SS_SETTING_GATEWAY_INLINED_ONCE,
                                    SS_SETTING_WORK_WIDTHS_SET};
  std::vector<uint32_t> param_flags;  // one per run-time parameter
};

}  // namespace host

struct SimStruct_tag {
  std::string path;
  double handle = 0;
  // What an output step reads of the block, as ssGetStepTables hands it
  // out: the time (the engine sets it before each method), the port tables
  // (built with the block) and the work vector table (rebuilt whenever the
  // work vectors are registered or allocated).
  ssStepTables tables{};
  std::string machine;  // what "sfprivate" answers for this block's handle
  double chart_file_number = 0;
  double sample_time = -1;  // -1 inherited, 0 continuous, > 0 discrete
  host::BlockSettings settings;

  std::vector<host::PortSpec> inputs, outputs;
  std::vector<std::vector<unsigned char>> input_signals, output_signals;  // each port's own buffer
  // Where each input port's step reads its signal: its own buffer, or a
  // buffer the engine names (another block's output, a source's record);
  // null without direct feedthrough.
  std::vector<const void*> input_table;
  std::vector<void*> output_table;       // each output buffer's data
  std::vector<int> input_optim_opts;

  std::vector<host::WorkVector> dwork;
  std::vector<void*> dwork_data;            // each work vector's data, once allocated
  std::vector<ssDWorkShape> dwork_shapes;   // and its type and width, beside it
  void* user_data = nullptr;
  std::string error_status;
  bool has_error = false;
  uint32_t flags = 0, options = 0;
  std::array<uint32_t, 4> checksums{};
  int rtwcg = 0;
  ssMethod derivatives = nullptr;
  std::array<ssMethod, SS_METHOD_LAST_SLOT - SS_METHOD_FIRST_SLOT + 1> methods{};  // by flag, from the first slot
  // The bits of the last flag a block-road call ran straight, and its slot:
  // a call with the same flag finds its slot without converting it. They
  // start as the output step's, which they would become.
  uint64_t usual_flag_bits = std::bit_cast<uint64_t>(static_cast<double>(SS_METHOD_OUTPUTS));
  uint32_t usual_slot = SS_METHOD_OUTPUTS - SS_METHOD_FIRST_SLOT;
  std::map<int, std::vector<intptr_t>> host_settings;  // code -> values applied, in order
  std::vector<host::RtwPair> rtw_pairs;
  std::vector<std::string> codegen_notes;  // what the run-time did for code generation
  bool codegen_dwork_registered = false;
  const void* machine_hooks = nullptr;  // the module's routing, stored with the methods
  mxArray* sim_state = nullptr;         // what get sim state gave, or what set sim state takes; the host's
};

namespace host {

// Creates a block with the given ports; the handle is unique per process.
SimStruct* create_block(const std::string& path, const std::string& machine, double chart_file_number,
                        std::vector<PortSpec> inputs, std::vector<PortSpec> outputs,
                        BlockSettings settings = {}, double sample_time = -1);
void destroy_block(SimStruct* S);
SimStruct* block_by_handle(double handle);  // null when no block has it
// The pool of block records; whether a pointer is a live block record is
// one range and one tag compare.
inline constexpr uint64_t kBlockTag = 0x53696D5374727563ull;
using BlockPool = FixedRecordPool<sizeof(SimStruct_tag), kBlockTag>;
extern BlockPool block_records;
inline bool is_block(const SimStruct* S) { return block_records.live(S); }
// The record a block-road call carries, or null when it is none.
inline SimStruct* as_block(mxArray* a) {
  auto* S = reinterpret_cast<SimStruct*>(a);
  return is_block(S) ? S : nullptr;
}
void allocate_work_vectors(SimStruct* S);   // after set work widths

// The bytes of one element of each type; a signal of the type begins on a
// multiple of them.
inline constexpr int kElementBytes[SS_TYPE_COUNT] = {8, 4, 1, 1, 2, 2, 4, 4, 1};

// Input ports that read in place. point_input has the port's steps read
// `signal`, `width` elements of `type`, which must be what the port takes,
// begin where an element of the type may, and stay as it is while a step
// reads it, until the port is pointed elsewhere or back at its own buffer
// by own_input. A port without direct feedthrough reads nothing and cannot
// be pointed. Every pointing is checked, so a caller may point a port anew
// at every step.
[[noreturn]] void refuse_input_signal(const SimStruct* S, int port, const void* signal, DTypeId type, int width);
// The input table has an entry for each input port, made with the block,
// so its size is the port count at the cost of a shift, where the port
// descriptions' would take a division.
inline bool can_point_input(const SimStruct* S, int port, DTypeId type, int width) {
  auto p = static_cast<size_t>(port);
  return is_block(S) && p < S->input_table.size() && S->inputs[p].direct_feedthrough && S->inputs[p].type == type &&
         S->inputs[p].width == width;
}
inline bool aligned_for(const void* signal, DTypeId type) {
  return (reinterpret_cast<uintptr_t>(signal) & static_cast<uintptr_t>(kElementBytes[type] - 1)) == 0;
}
inline void point_input(SimStruct* S, int port, const void* signal, DTypeId type, int width) {
  if (!can_point_input(S, port, type, width) || !signal || !aligned_for(signal, type)) [[unlikely]]
    refuse_input_signal(S, port, signal, type, width);
  S->input_table[static_cast<size_t>(port)] = signal;
}
inline void own_input(SimStruct* S, int port) {
  auto p = static_cast<size_t>(port);
  if (!is_block(S) || p >= S->inputs.size() || !S->inputs[p].direct_feedthrough) [[unlikely]]
    refuse_input_signal(S, port, nullptr, SS_DOUBLE, -1);
  S->input_table[p] = S->input_signals[p].data();
}
// The bytes input port `port` reads at a step: where it is pointed, else
// its own buffer.
inline const void* input_signal(const SimStruct* S, int port) {
  auto p = static_cast<size_t>(port);
  const void* pointed = S->input_table.at(p);
  return pointed ? pointed : S->input_signals[p].data();
}

}  // namespace host
