// Chart 6's script variables during one step, in the two forms its
// statements run over: in place, where every statement reads and writes
// the work vectors themselves, and held, where the quiet road keeps the
// three counters in registers and stores them back wherever the step can
// stop or be looked at.
#pragma once

#include <cmath>
#include <cstdint>

#include "charts/common/persistent_binding.h"
#include "charts/link/c6_definition.h"

namespace chart::c6 {

// The six persistent variables bound to their work vectors, the chunk and
// the frame put out where the step keeps them, the others local. A
// debugger reads and sets the counters at any hook, so they stay in place.
struct Variables {
  using Number = double;
  Variables(const Step& s, const uint8_t* chunk, uint8_t* out)
      : frame_p(persistent<kDefinition, kFrame>(s)),
        lastFrame_p(persistent<kDefinition, kLastFrame>(s)),
        buffer_p(persistent<kDefinition, kBuffer>(s)),
        count_p(persistent<kDefinition, kCount>(s)),
        countHeader_p(persistent<kDefinition, kCountHeader>(s)),
        countBuffer_p(persistent<kDefinition, kCountBuffer>(s)),
        dataIn(chunk),
        frameOut(out) {}
  Variables(const Variables&) = delete;
  Variables& operator=(const Variables&) = delete;

  // Nothing is held elsewhere, so nothing goes back before a slow poll,
  // and nothing needs reading again after it.
  void store() {}
  bool reload() { return true; }

  Persistent<uint8_t> frame_p, lastFrame_p, buffer_p;
  Persistent<double> count_p, countHeader_p, countBuffer_p;
  uint8_t* frame = frame_p.value;
  uint8_t* lastFrame = lastFrame_p.value;
  uint8_t* buffer = buffer_p.value;
  double& count = *count_p.value;
  double& countHeader = *countHeader_p.value;
  double& countBuffer = *countBuffer_p.value;
  double sizePayload = kPayloadLength, nBytes = kChunkLength, bytesToRead = 0, bytesLeft = 0, nargin = 1, nargout = 1;
  const uint8_t* dataIn;
  uint8_t* frameOut;
};

// `value` as an int32_t, when it is a whole number from 0 to `last`; not
// -0, whose sign an int would lose.
inline bool whole_in(double value, int32_t last, int32_t& out) {
  if (!(value >= 0 && value <= last) || std::signbit(value)) return false;
  out = static_cast<int32_t>(value);
  return static_cast<double>(out) == value;
}

// The quiet road's variables: the counters as ints in registers, which
// they can be while each is a whole number in its range (every sum and
// difference the script makes of them is then exact in a double too, so
// each compare and check comes out the same). They go back to their work
// vectors before a slow poll, when a stop unwinds the step, and when the
// step ends; after a slow poll they are read again, and when they no
// longer fit, the step goes on in place and nothing held is stored.
struct HeldVariables {
  using Number = int32_t;
  explicit HeldVariables(Variables& in_place)
      : place(in_place), frame(in_place.frame), lastFrame(in_place.lastFrame), buffer(in_place.buffer),
        dataIn(in_place.dataIn), frameOut(in_place.frameOut) {
    holding = load();
  }
  ~HeldVariables() { store(); }
  HeldVariables(const HeldVariables&) = delete;
  HeldVariables& operator=(const HeldVariables&) = delete;

  bool load() {
    return whole_in(place.count, kPayloadLength, count) && whole_in(place.countHeader, kHeaderComplete, countHeader) &&
           whole_in(place.countBuffer, kBufferLength, countBuffer);
  }
  void store() {
    if (!holding) return;
    place.count = count;
    place.countHeader = countHeader;
    place.countBuffer = countBuffer;
  }
  bool reload() { return holding = load(); }

  Variables& place;
  bool holding = false;
  uint8_t* frame;
  uint8_t* lastFrame;
  uint8_t* buffer;
  int32_t count = 0, countHeader = 0, countBuffer = 0;
  int32_t sizePayload = kPayloadLength, nBytes = kChunkLength, bytesToRead = 0, bytesLeft = 0;
  const uint8_t* dataIn;
  uint8_t* frameOut;
};

}  // namespace chart::c6
