#include "tests/support/link_capture.h"

#include "tests/support/telemetry.h"

namespace testing_support {

namespace {

// Bytes that are never a header byte.
void add_noise(std::string& s, size_t n) {
  static const char kNoise[] = {'\x5a', '\x00', '\x99', '\x10', '\xff'};
  for (size_t i = 0; i < n; ++i) s.push_back(kNoise[i % sizeof kNoise]);
}

void add_payload(std::string& s, int k) {
  Payload p = encode_payload(telemetry(k));
  s.append(reinterpret_cast<const char*>(p.data()), p.size());
}

void add_frame(LinkCapture& c, int k) {
  c.frames.push_back({static_cast<int64_t>(c.bytes.size()), k});
  c.bytes += "\xAB\xAB\xAA";
  add_payload(c.bytes, k);
}

// Noise until the next byte lies at `position` within its chunk.
void noise_until(std::string& s, size_t position) {
  add_noise(s, (position + kChunkBytes - s.size() % kChunkBytes) % kChunkBytes);
}

}  // namespace

LinkCapture link_capture() {
  LinkCapture c;
  add_noise(c.bytes, 5);
  add_frame(c, 0);
  add_frame(c, 0);  // sent twice in a row
  add_noise(c.bytes, 10);
  c.bytes += "\xAB\x00\xAA";  // a corrupted header: its payload is no frame
  add_payload(c.bytes, 1);
  add_frame(c, 2);
  noise_until(c.bytes, kChunkBytes - 1);
  add_frame(c, 3);  // 171 ends a chunk, 171 170 begin the next
  noise_until(c.bytes, 0);
  add_frame(c, 4);  // aligned to a chunk
  add_frame(c, 5);
  add_frame(c, 6);
  noise_until(c.bytes, 0);
  c.trailing = 3;
  add_noise(c.bytes, c.trailing);
  return c;
}

}  // namespace testing_support
