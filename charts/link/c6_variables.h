// Chart 6's script variables during one step, in the two forms its
// statements run over: in place, where every statement reads and writes
// the work vectors themselves, and held, where the quiet road keeps the
// three counters in registers and stores them back wherever the step can
// stop or be looked at.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "charts/common/persistent_binding.h"
#include "charts/link/c6_definition.h"
#include "charts/link/c6_ranges.h"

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
  // Where the bytes of buffer(from) lie.
  const uint8_t* bytes_of(Range from) const { return buffer + from.first - 1; }
  // frame = buffer(i + 1 : i + 80), the whole payload after the header.
  void take_payload(const Step& s, Number i) { take_frame(s, frame, buffer, i); }
  // Whether the payload went to the output and lastFrame as it was taken.
  static constexpr bool payload_put_out() { return false; }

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

// `value` as an int32_t, when it is a whole number from 0 to `last`: in
// range, and its truncation turned back into a double has the same bits
// (which -0 and a fraction do not). A double without its sign bit orders
// as its bits do, so one compare of the bits finds +0 to `last`; -0, a
// negative value and a NaN have bits above it. The truncation is made only
// in range, where it is defined, and without a branch.
[[gnu::always_inline]] inline bool whole_in(double value, int32_t last, int32_t& out) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  bool in_range = bits <= std::bit_cast<uint64_t>(static_cast<double>(last));
  out = static_cast<int32_t>(in_range ? value : 0.0);
  return in_range & (std::bit_cast<uint64_t>(static_cast<double>(out)) == bits);
}

// The quiet road's variables: the counters as ints in registers, which
// they can be while each is a whole number in its range (every sum and
// difference the script makes of them is then exact in a double too, so
// each compare and check comes out the same). They go back to their work
// vectors before a slow poll, when a stop unwinds the step, and when the
// step ends; after a slow poll they are read again, and when they no
// longer fit, the step goes on in place and nothing held is stored.
//
// What they went back as is noted in the step record (Step::held_bits):
// work vectors that still hold those bits hold whole numbers in range, so
// the usual step knows its counters by one compare of the three and
// converts them; any other bits (a snapshot restored, a debugger's value,
// the road in place) take the full test.
struct HeldVariables {
  using Number = int32_t;
  explicit HeldVariables(const Step& s)
      : held_bits(s.held_bits.data()),
        count_at(persistent<kDefinition, kCount>(s).value),
        countHeader_at(persistent<kDefinition, kCountHeader>(s).value),
        countBuffer_at(persistent<kDefinition, kCountBuffer>(s).value),
        frame(persistent<kDefinition, kFrame>(s).value),
        lastFrame(persistent<kDefinition, kLastFrame>(s).value),
        buffer(persistent<kDefinition, kBuffer>(s).value),
        dataIn(s.input<uint8_t>(0)),
        frameOut(s.output<uint8_t>(1)) {
    holding = load();
  }
  ~HeldVariables() { store(); }
  HeldVariables(const HeldVariables&) = delete;
  HeldVariables& operator=(const HeldVariables&) = delete;

  // All three are read and tested at once: one branch for the three.
  bool load() {
    uint64_t a = std::bit_cast<uint64_t>(*count_at), b = std::bit_cast<uint64_t>(*countHeader_at),
             c = std::bit_cast<uint64_t>(*countBuffer_at);
    if (((a ^ held_bits[0]) | (b ^ held_bits[1]) | (c ^ held_bits[2])) == 0) [[likely]] {
      count = static_cast<int32_t>(std::bit_cast<double>(a));
      countHeader = static_cast<int32_t>(std::bit_cast<double>(b));
      countBuffer = static_cast<int32_t>(std::bit_cast<double>(c));
      return true;
    }
    return whole_in(*count_at, kPayloadLength, count) & whole_in(*countHeader_at, kHeaderComplete, countHeader) &
           whole_in(*countBuffer_at, kBufferLength, countBuffer);
  }
  void store() {
    if (!holding) return;
    store_noted(count_at, count, 0);
    store_noted(countHeader_at, countHeader, 1);
    store_noted(countBuffer_at, countBuffer, 2);
  }
  // A whole number in its range goes back, its bits noted.
  void store_noted(double* at, int32_t value, int k) {
    double d = value;
    *at = d;
    held_bits[k] = std::bit_cast<uint64_t>(d);
  }
  bool reload() {
    chunk_intact = false;
    return holding = load();
  }
  // Where the bytes of buffer(from) lie. A range within the chunk appended
  // at bytesToRead - nBytes + 1 is read from the chunk, which holds the same
  // bytes: a step writes `buffer` only in the append and in its last move,
  // which reads its source before it writes, so the read need not wait for
  // the append's stores. After a slow poll, whose drawnow may have changed
  // anything, the buffer is read.
  const uint8_t* bytes_of(Range from) const {
    int32_t offset = from.first - 1 - (bytesToRead - nBytes);
    if (chunk_intact && offset >= 0 && offset + from.length <= nBytes) return dataIn + offset;
    return buffer + from.first - 1;
  }
  // frame = buffer(i + 1 : i + 80) when the buffer holds the payload whole.
  // Held, the counters passed the append's check, so bytesToRead is at
  // most 200: every check from here to the step's end passes, no poll comes
  // between, and the frame is put out, kept as lastFrame and cleared. So
  // the payload is read once and goes to the output and to lastFrame at
  // once (a second read of the buffer would wait again on the append's
  // stores, and one of the output would wait on its own), and frame, which
  // nothing reads in between, is cleared where the frame is put out.
  void take_payload(const Step& s, Number i) {
    if (i >= 0 && i <= kBufferLength - kPayloadLength) {
      put_payload(buffer + i);
      put_out = true;
      return;
    }
    take_frame(s, frame, buffer, i);
  }
  bool payload_put_out() const { return put_out; }
  // The 80 bytes at `from` to frameOut and lastFrame, read once in five
  // 16-byte parts held in registers.
  void put_payload(const uint8_t* from) {
    using Part = uint8_t __attribute__((vector_size(16)));
    static_assert(kPayloadLength == 5 * sizeof(Part));
    Part p0, p1, p2, p3, p4;
    std::memcpy(&p0, from, 16);
    std::memcpy(&p1, from + 16, 16);
    std::memcpy(&p2, from + 32, 16);
    std::memcpy(&p3, from + 48, 16);
    std::memcpy(&p4, from + 64, 16);
    for (uint8_t* to : {frameOut, lastFrame}) {
      std::memcpy(to, &p0, 16);
      std::memcpy(to + 16, &p1, 16);
      std::memcpy(to + 32, &p2, 16);
      std::memcpy(to + 48, &p3, 16);
      std::memcpy(to + 64, &p4, 16);
    }
  }

  uint64_t* const held_bits;  // the step record's note of what the counters went back as
  double* const count_at;     // the counters' work vectors
  double* const countHeader_at;
  double* const countBuffer_at;
  bool holding = false;
  bool chunk_intact = true;
  bool put_out = false;  // the payload went straight to frameOut and lastFrame
  uint8_t* frame;
  uint8_t* lastFrame;
  uint8_t* buffer;
  int32_t count = 0, countHeader = 0, countBuffer = 0;
  int32_t sizePayload = kPayloadLength, nBytes = kChunkLength, bytesToRead = 0, bytesLeft = 0;
  const uint8_t* dataIn;
  uint8_t* frameOut;
};

}  // namespace chart::c6
