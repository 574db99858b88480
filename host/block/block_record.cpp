// The block record and its accessors. Every accessor checks the record and
// the index it is given: a misuse is a host fault, never a stray access.
// Records live in a record pool, so the check of a record is one range and
// one tag compare, and a destroyed record waits in the pool's quarantine
// before it is reused: a call with a destroyed block is still caught.
#include "host/block/block_record.h"

#include <cstring>
#include <new>
#include <unordered_map>

#include "host/arrays/host_inspect.h"
#include "host/arrays/record_pool.h"
#include "step_tables.h"

namespace host {

namespace {

// That is 262,144 records; when the pool has no room left, create_block throws std::bad_alloc
// rather than returning null.
constexpr size_t kMaxBlocks = size_t{1} << 18;  // alive at once
constexpr size_t kBlockQuarantine = 256;        // destroyed records kept from reuse

// The map is made on first use and is not deleted, so it stays usable while other static objects
// are being destroyed at exit. Keys compare by exact double value, so a lookup needs the very
// handle the block was given.
std::unordered_map<double, SimStruct*>& blocks_by_handle() {
  static auto* blocks = new std::unordered_map<double, SimStruct*>();
  return *blocks;
}
// Handles run 1000.0001, 1001.0001 and so on. They are not taken back when a block is destroyed,
// so an old handle finds nothing instead of a newer block.
double next_handle = 1000.0001;
uint64_t last_dwork_registration = 0;  // across all blocks, so no two registrations share a number

// A new registration of the block's work vectors, and the table a step
// reads of them.
void register_work_vectors(SimStruct* S) {
  // The table holds bare pointers into dwork_data and dwork_shapes, so whoever changes either
  // vector must register again afterwards. The number is raised before it is stored: the first
  // registration is 1, and 0 is never handed out at the start.
  S->tables.dwork = {static_cast<int>(S->dwork_data.size()), S->dwork_data.data(), S->dwork_shapes.data(),
                     ++last_dwork_registration};
}

}  // namespace

// constinit has the pool set up at compile time, so it is ready before any dynamic initializer
// runs.
constinit BlockPool block_records(kMaxBlocks, kBlockQuarantine);

SimStruct* create_block(const std::string& path, const std::string& machine, double chart_file_number,
                        std::vector<PortSpec> inputs, std::vector<PortSpec> outputs, BlockSettings settings,
                        double sample_time) {
  // The pool gives raw room and the record is constructed in place, which is why destroy_block
  // runs the destructor by hand.
  void* room = block_records.take();
  if (!room) throw std::bad_alloc();
  auto* S = new (room) SimStruct_tag();
  S->path = path;
  S->handle = next_handle;
  next_handle += 1.0;
  S->machine = machine;
  S->chart_file_number = chart_file_number;
  S->sample_time = sample_time;
  S->settings = std::move(settings);
  S->inputs = std::move(inputs);
  S->outputs = std::move(outputs);
  // Each buffer starts as zeros: a port of three 8-byte elements gets 24 bytes. All buffers are
  // made before the tables below take their addresses, and resizing one later would leave its
  // table entry dangling.
  for (const PortSpec& p : S->inputs) S->input_signals.emplace_back(p.width * ssDataTypeSize(p.type), 0);
  for (const PortSpec& p : S->outputs) S->output_signals.emplace_back(p.width * ssDataTypeSize(p.type), 0);
  S->input_optim_opts.assign(S->inputs.size(), 0);
  // A port without direct feedthrough still gets a buffer and a table entry, but the entry is
  // null. Keeping one entry per port lets can_point_input use the table's size as the port count.
  for (size_t p = 0; p < S->inputs.size(); ++p)
    S->input_table.push_back(S->inputs[p].direct_feedthrough ? S->input_signals[p].data() : nullptr);
  for (auto& buffer : S->output_signals) S->output_table.push_back(buffer.data());
  // The port tables stay as they are for the block's life; only their
  // entries for input ports change, where a port is pointed.
  S->tables.ports = {static_cast<int>(S->input_table.size()), S->input_table.data(),
                     static_cast<int>(S->output_table.size()), S->output_table.data()};
  // No work vectors exist yet, so this registers an empty table, which still has its own
  // registration number.
  register_work_vectors(S);
  blocks_by_handle()[S->handle] = S;
  return S;
}

// Null is accepted and does nothing, while a second destroy of the same block is a host fault. The
// handle is erased first, since it is read from the record, and the room goes back only after the
// destructor has freed what the members own.
void destroy_block(SimStruct* S) {
  if (!S) return;
  if (!is_block(S)) host_fault("destroy_block: %p is not a live block record (destroyed already?)", (void*)S);
  blocks_by_handle().erase(S->handle);
  mxDestroyArray(S->sim_state);
  S->~SimStruct_tag();
  block_records.give_back(S);
}

SimStruct* block_by_handle(double handle) {
  auto it = blocks_by_handle().find(handle);
  return it == blocks_by_handle().end() ? nullptr : it->second;
}

// Runs after the block has set its types and widths; mdl_set_work_widths calls it once the chart
// has been routed. Every call zeroes the contents: width 10 of a 4-byte type gives 40 zero bytes.
// A type or width changed later reaches the table only through another call.
void allocate_work_vectors(SimStruct* S) {
  S->dwork_data.clear();
  S->dwork_shapes.clear();
  for (WorkVector& w : S->dwork) {
    w.bytes.assign(static_cast<size_t>(w.width) * ssDataTypeSize(w.type), 0);
    S->dwork_data.push_back(w.bytes.data());
    S->dwork_shapes.push_back({w.type, w.width});
  }
  // Registered last, because push_back may have moved the two vectors while they grew.
  register_work_vectors(S);
}

// The inline checks of point_input and own_input only learn that something is wrong; this repeats
// them one at a time to name the first cause. The order matters, as each test makes the next one's
// reads valid.
void refuse_input_signal(const SimStruct* S, int port, const void* signal, DTypeId type, int width) {
  if (!is_block(S)) host_fault("point_input: %p is not a live block record", (const void*)S);
  // A negative port becomes a huge unsigned value, so the one compare below refuses it too.
  auto p = static_cast<size_t>(port);
  if (p >= S->inputs.size()) host_fault("point_input: input port %d of %zu of block %s", port, S->inputs.size(), S->path.c_str());
  const PortSpec& takes = S->inputs[p];
  if (!takes.direct_feedthrough)
    host_fault("point_input: input port %d of block %s is not direct feedthrough; nothing reads it", port, S->path.c_str());
  // own_input passes a width of -1, which skips this test because it has no signal to describe.
  if (width >= 0 && (takes.type != type || takes.width != width))
    host_fault("point_input: input port %d of block %s takes %d elements of type %d, not %d of type %d", port,
               S->path.c_str(), takes.width, static_cast<int>(takes.type), width, static_cast<int>(type));
  if (!signal) host_fault("point_input: no signal for input port %d of block %s", port, S->path.c_str());
  host_fault("point_input: the signal %p for input port %d of block %s does not begin on a multiple of its %d-byte elements",
             signal, port, S->path.c_str(), kElementBytes[type]);
}

}  // namespace host

namespace {

[[noreturn]] __attribute__((noinline, cold)) void refuse_block(const SimStruct* S, const char* call) {
  if (!S) host_fault("%s: no block record", call);
  host_fault("%s: %p is not a live block record", call, (const void*)S);
}

// Gives the record back so that an accessor can check and read in one expression. Null needs no
// test of its own here; refuse_block tells it apart only for the message.
inline SimStruct* check(SimStruct* S, const char* call) {
  if (__builtin_expect(!host::is_block(S), 0)) refuse_block(S, call);
  return S;
}

// The sign is tested before the cast, and an empty container refuses every index. The result is a
// reference, so setters assign through it. Indexes count from zero: "input port 2 of 2" means one
// past the last.
template <class Vec>
auto& at(Vec& v, int i, const char* call, const char* what) {
  if (i < 0 || static_cast<size_t>(i) >= v.size()) host_fault("%s: %s %d of %zu", call, what, i, v.size());
  return v[static_cast<size_t>(i)];
}

}  // namespace

extern "C" {

// Zero stands for an unknown type, and ssSetDWorkDataType uses that as its validity test.
int ssDataTypeSize(DTypeId type) {
  return type >= 0 && type < SS_TYPE_COUNT ? host::kElementBytes[type] : 0;
}

const char* ssGetPath(SimStruct* S) { return check(S, "ssGetPath")->path.c_str(); }
double ssGetBlockHandle(SimStruct* S) { return check(S, "ssGetBlockHandle")->handle; }
double ssGetT(SimStruct* S) { return check(S, "ssGetT")->tables.time; }

int ssGetNumInputPorts(SimStruct* S) { return (int)check(S, "ssGetNumInputPorts")->inputs.size(); }
int ssGetNumOutputPorts(SimStruct* S) { return (int)check(S, "ssGetNumOutputPorts")->outputs.size(); }
int ssGetInputPortWidth(SimStruct* S, int p) { return at(check(S, "ssGetInputPortWidth")->inputs, p, "ssGetInputPortWidth", "input port").width; }
DTypeId ssGetInputPortDataType(SimStruct* S, int p) { return at(check(S, "ssGetInputPortDataType")->inputs, p, "ssGetInputPortDataType", "input port").type; }
int ssGetOutputPortWidth(SimStruct* S, int p) { return at(check(S, "ssGetOutputPortWidth")->outputs, p, "ssGetOutputPortWidth", "output port").width; }
DTypeId ssGetOutputPortDataType(SimStruct* S, int p) { return at(check(S, "ssGetOutputPortDataType")->outputs, p, "ssGetOutputPortDataType", "output port").type; }
void* ssGetOutputPortSignal(SimStruct* S, int p) { return at(check(S, "ssGetOutputPortSignal")->output_signals, p, "ssGetOutputPortSignal", "output port").data(); }
// The table is a copy, but its pointers lead to the record's own entries, so a port pointed
// elsewhere later shows through a copy already held.
ssPortTable ssGetPortTable(SimStruct* S) { return check(S, "ssGetPortTable")->tables.ports; }
void ssSetInputPortOptimOpts(SimStruct* S, int p, int opts) { at(check(S, "ssSetInputPortOptimOpts")->input_optim_opts, p, "ssSetInputPortOptimOpts", "input port") = opts; }

// Every vector is replaced by a default one without bytes, so types and widths must be set after
// this call and earlier data pointers are dead. After a count of 3, ssGetNumDWork gives 3 while
// the work vector table stays empty until allocate_work_vectors runs.
void ssSetNumDWork(SimStruct* S, int count) {
  if (count < 0) host_fault("ssSetNumDWork: %d work vectors", count);
  check(S, "ssSetNumDWork")->dwork.assign(static_cast<size_t>(count), host::WorkVector{});
  S->dwork_data.clear();
  S->dwork_shapes.clear();
  host::register_work_vectors(S);
}
int ssGetNumDWork(SimStruct* S) { return (int)check(S, "ssGetNumDWork")->dwork.size(); }
void ssSetDWorkDataType(SimStruct* S, int i, DTypeId type) {
  if (ssDataTypeSize(type) == 0) host_fault("ssSetDWorkDataType: type %d", type);
  at(check(S, "ssSetDWorkDataType")->dwork, i, "ssSetDWorkDataType", "work vector").type = type;
}
void ssSetDWorkWidth(SimStruct* S, int i, int width) {
  // With at least one element, an allocated vector is never empty, which lets ssGetDWork read
  // empty bytes as not yet allocated.
  if (width < 1) host_fault("ssSetDWorkWidth: width %d", width);
  at(check(S, "ssSetDWorkWidth")->dwork, i, "ssSetDWorkWidth", "work vector").width = width;
}
DTypeId ssGetDWorkDataType(SimStruct* S, int i) { return at(check(S, "ssGetDWorkDataType")->dwork, i, "ssGetDWorkDataType", "work vector").type; }
int ssGetDWorkWidth(SimStruct* S, int i) { return at(check(S, "ssGetDWorkWidth")->dwork, i, "ssGetDWorkWidth", "work vector").width; }
void* ssGetDWork(SimStruct* S, int i) {
  auto& w = at(check(S, "ssGetDWork")->dwork, i, "ssGetDWork", "work vector");
  if (w.bytes.empty()) host_fault("ssGetDWork: work vector %d is not allocated before the block starts", i);
  return w.bytes.data();
}

// This copy goes stale when the vectors are registered again; comparing registration numbers
// reveals it.
ssDWorkTable ssGetDWorkTable(SimStruct* S) { return check(S, "ssGetDWorkTable")->tables.dwork; }

// The address stays the same for the block's life, so a holder sees each new time and
// registration, unlike one that keeps a copied table.
const ssStepTables* ssGetStepTables(SimStruct* S) { return &check(S, "ssGetStepTables")->tables; }

void* ssGetUserData(SimStruct* S) { return check(S, "ssGetUserData")->user_data; }
void ssSetUserData(SimStruct* S, void* data) { check(S, "ssSetUserData")->user_data = data; }
// Null clears the error, whereas an empty text still counts as one, hence the separate has_error.
// The text is copied, which guarded relies on: its text dies with the caught stop.
void ssSetErrorStatus(SimStruct* S, const char* text) {
  check(S, "ssSetErrorStatus");
  S->has_error = text != nullptr;
  S->error_status = text ? text : "";
}
// The pointer leads into the record and holds only until the status is next set or the block is
// destroyed.
const char* ssGetErrorStatus(SimStruct* S) {
  check(S, "ssGetErrorStatus");
  return S->has_error ? S->error_status.c_str() : nullptr;
}

uint32_t ssGetFlags(SimStruct* S) { return check(S, "ssGetFlags")->flags; }
void ssSetFlags(SimStruct* S, uint32_t flags) { check(S, "ssSetFlags")->flags = flags; }
uint32_t ssGetOptions(SimStruct* S) { return check(S, "ssGetOptions")->options; }
void ssSetOptions(SimStruct* S, uint32_t options) { check(S, "ssSetOptions")->options = options; }
void ssSetChecksumVal(SimStruct* S, int i, uint32_t v) { at(check(S, "ssSetChecksumVal")->checksums, i, "ssSetChecksumVal", "checksum") = v; }
uint32_t ssGetChecksumVal(SimStruct* S, int i) { return at(check(S, "ssGetChecksumVal")->checksums, i, "ssGetChecksumVal", "checksum"); }
void ssSetRTWCG(SimStruct* S, int flag) { check(S, "ssSetRTWCG")->rtwcg = flag; }
void ssSetmdlDerivatives(SimStruct* S, ssMethod method) { check(S, "ssSetmdlDerivatives")->derivatives = method; }

int ssGetNumRunTimeParams(SimStruct* S) { return (int)check(S, "ssGetNumRunTimeParams")->settings.param_flags.size(); }
uint32_t ssGetRunTimeParamFlags(SimStruct* S, int i) { return at(check(S, "ssGetRunTimeParamFlags")->settings.param_flags, i, "ssGetRunTimeParamFlags", "parameter"); }

// Only the low four bits count: 0x13 reads as 3, the value run_sim_state_method requires.
int ssGetSimStateSetting(SimStruct* S) { return check(S, "ssGetSimStateSetting")->settings.sim_state_setting & 0xF; }
uint32_t ssGetRootModelFlags(SimStruct* S) { return check(S, "ssGetRootModelFlags")->settings.root_model_flags; }

bool ssOffersHostSetting(SimStruct* S, ssHostSetting code) {
  for (int c : check(S, "ssOffersHostSetting")->settings.offered_settings) {
    if (c == code) return true;
  }
  return false;
}

// A setting that is not offered gives 0 and records nothing. The offer test also checks the
// record, so S can be used directly below.
int ssCallHostSetting(SimStruct* S, ssHostSetting code, int value, void* arg) {
  if (!ssOffersHostSetting(S, code)) return 0;
  // The work-widths setting takes the address of a boolean; the others an integer.
  intptr_t recorded = code == SS_SETTING_WORK_WIDTHS_SET && arg ? (*static_cast<bool*>(arg) ? 1 : 0) : value;
  // For the work-widths setting, an arg pointing at true records 1 whatever `value` holds; with a
  // null arg, `value` itself is recorded.
  S->host_settings[code].push_back(recorded);
  return 1;
}

void ssWriteRTWNameValuePair(SimStruct* S, int type, const char* name, const char* value) {
  check(S, "ssWriteRTWNameValuePair")->rtw_pairs.push_back({type, name ? name : "", value ? value : ""});
}

// A flag below the first slot gives a negative index, which at() refuses like one past the last.
void ssSetMethod(SimStruct* S, int flag, ssMethod method) {
  at(check(S, "ssSetMethod")->methods, flag - SS_METHOD_FIRST_SLOT, "ssSetMethod", "method slot") = method;
}
// Unlike ssSetMethod, a flag outside the slots is no fault here: it gives null, the same as an
// empty slot.
ssMethod ssGetMethod(SimStruct* S, int flag) {
  check(S, "ssGetMethod");
  return flag >= SS_METHOD_FIRST_SLOT && flag <= SS_METHOD_LAST_SLOT ? S->methods[static_cast<size_t>(flag - SS_METHOD_FIRST_SLOT)] : nullptr;
}

}  // extern "C"
