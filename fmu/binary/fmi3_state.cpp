// The instance's state: kept as its serialized bytes, so a state that was
// got, serialized or deserialized is one and the same thing. Only states
// this instance handed out are taken back.
#include <cstring>

#include "fmu/binary/fmi3_call.h"
#include "fmu/binary/fmu_state.h"
#include "fmu/fmi3_functions.h"

using fmu::Instance;
using fmu::Phase;
using fmu::StateBytes;

namespace {

// The pointer is looked up among the instance's own states before it is read, so a foreign or
// already freed one is only compared and then refused.
StateBytes& owned_state(Instance& in, fmi3FMUState state) {
  auto* s = static_cast<StateBytes*>(state);
  if (!s || !in.states.count(s)) throw fmu::CallError("the FMU state is null or was not made by this instance");
  return *s;
}

// A new state, or the importer's one overwritten, as the interface allows.
void hand_out(Instance& in, fmi3FMUState* where, std::vector<uint8_t> bytes) {
  if (!where) throw fmu::CallError("the place for the FMU state is null");
  // A non-null place must hold a state of this instance. Its bytes are replaced and its address
  // stays, so the set of states needs no change.
  if (*where) {
    owned_state(in, *where).bytes = std::move(bytes);
    return;
  }
  // The set keeps a plain pointer; fmi3FreeFMUState takes it out and deletes it.
  auto* s = new StateBytes{std::move(bytes)};
  in.states.insert(s);
  *where = s;
}

}  // namespace

extern "C" {

fmi3Status fmi3GetFMUState(fmi3Instance instance, fmi3FMUState* FMUState) {
  return fmu::guarded(instance, "fmi3GetFMUState", [&](Instance& in) {
    fmu::require_phase(in, {Phase::instantiated, Phase::initialisation, Phase::stepping, Phase::terminated});
    // After terminate the blocks can no longer be captured, so the bytes fmi3Terminate kept are
    // copied out. A failed instance is refused above.
    hand_out(in, FMUState, in.phase == Phase::terminated ? in.final_state : fmu::capture_state(in));
    return fmi3OK;
  });
}

fmi3Status fmi3SetFMUState(fmi3Instance instance, fmi3FMUState FMUState) {
  return fmu::guarded(instance, "fmi3SetFMUState", [&](Instance& in) {
    // Failed is allowed, since a saved state is one way out of it; terminated is not, because the
    // blocks a state would go into have ended.
    fmu::require_phase(in, {Phase::instantiated, Phase::initialisation, Phase::stepping, Phase::failed});
    const StateBytes& s = owned_state(in, FMUState);
    fmu::apply_state(in, s.bytes.data(), s.bytes.size());  // the instance takes the state's mode
    return fmi3OK;
  });
}

fmi3Status fmi3FreeFMUState(fmi3Instance instance, fmi3FMUState* FMUState) {
  return fmu::guarded(instance, "fmi3FreeFMUState", [&](Instance& in) {
    // Freeing nothing is no error, and no phase is asked for, so states can be freed after a
    // failure as well.
    if (!FMUState || !*FMUState) return fmi3OK;
    StateBytes* s = &owned_state(in, *FMUState);
    // Leaves the set before it is deleted, so the set holds no pointer to freed memory.
    in.states.erase(s);
    delete s;
    *FMUState = nullptr;
    return fmi3OK;
  });
}

fmi3Status fmi3SerializedFMUStateSize(fmi3Instance instance, fmi3FMUState FMUState, size_t* size) {
  return fmu::guarded(instance, "fmi3SerializedFMUStateSize", [&](Instance& in) {
    if (!size) throw fmu::CallError("the place for the size is null");
    *size = owned_state(in, FMUState).bytes.size();
    return fmi3OK;
  });
}

fmi3Status fmi3SerializeFMUState(fmi3Instance instance, fmi3FMUState FMUState, fmi3Byte serializedState[],
                                 size_t size) {
  return fmu::guarded(instance, "fmi3SerializeFMUState", [&](Instance& in) {
    const StateBytes& s = owned_state(in, FMUState);
    // The size must match exactly; a larger buffer is refused just as a smaller one is.
    if (size != s.bytes.size())
      throw fmu::CallError("the state takes " + std::to_string(s.bytes.size()) + " bytes, not " + std::to_string(size) +
                           " (ask fmi3SerializedFMUStateSize)");
    if (size && !serializedState) throw fmu::CallError("the place for the bytes is null");
    // memcpy must not be given null pointers, even for zero bytes.
    if (size) std::memcpy(serializedState, s.bytes.data(), size);
    return fmi3OK;
  });
}

fmi3Status fmi3DeserializeFMUState(fmi3Instance instance, const fmi3Byte serializedState[], size_t size,
                                   fmi3FMUState* FMUState) {
  return fmu::guarded(instance, "fmi3DeserializeFMUState", [&](Instance& in) {
    fmu::require_phase(in, {Phase::instantiated, Phase::initialisation, Phase::stepping, Phase::failed});
    // Tries the bytes on the instance's blocks and puts the blocks back, so that bytes they refuse
    // do not become a state or overwrite the importer's.
    fmu::check_state(in, serializedState, size);
    // Copies the bytes, so the importer may release its buffer after the call.
    hand_out(in, FMUState, std::vector<uint8_t>(serializedState, serializedState + size));
    return fmi3OK;
  });
}

}  // extern "C"
