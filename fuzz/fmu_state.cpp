// The state deserializer of a co-simulation unit: the fuzz bytes are a
// serialized state, read as fmi3DeserializeFMUState reads one. A refused
// state gives a CallError with a text, never another exception; an accepted
// one, written again as a MAT-file the way the unit hands its blocks'
// snapshots on, reads back the same. Nothing stays behind in the host.
#include <string>

#include "fmu/binary/fmu_state.h"
#include "fuzz/target.h"
#include "host/arrays/host_inspect.h"
#include "sim/mat_file.h"

namespace {

// What libmatio writes of an accepted state reads back as the same value.
void expect_rewritten_reads_back(const mxArray* state) {
  std::vector<unsigned char> bytes;
  try {
    bytes = sim::mat_file_bytes("fmu_state", state);
  } catch (const std::runtime_error&) {
    return;  // a value libmatio cannot write: the unit refuses it with that text
  }
  try {
    host::OwnedArray back = fmu::parse_state(bytes.data(), bytes.size());
    if (!host_arrays_equal(state, back.get())) fuzz::finding("fmu state: an accepted state written again reads back otherwise");
  } catch (const fmu::CallError& e) {
    fuzz::finding(std::string("fmu state: an accepted state written again is refused: ") + e.what());
  }
}

int run_fmu_state(const uint8_t* data, size_t size) {
  fuzz::LiveValues before = fuzz::LiveValues::now();
  try {
    host::OwnedArray state = fmu::parse_state(data, size);
    expect_rewritten_reads_back(state.get());
  } catch (const fmu::CallError& e) {
    if (std::string(e.what()).empty()) fuzz::finding("fmu state: a refusal gave an empty text");
  } catch (const std::exception& e) {
    fuzz::finding(std::string("fmu state: a state raised something other than a refusal: ") + e.what());
  }
  fuzz::expect_back_at(before, "fmu state");
  return 0;
}

}  // namespace

BRIMLOW_FUZZ_TARGET(fmu_state, run_fmu_state)
