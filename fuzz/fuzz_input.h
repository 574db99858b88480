// What every fuzz target reads its input through: the fuzz bytes taken from
// the front, a byte or a number at a time. Past the end every read gives
// zeros, so any input, however short, is a whole input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  size_t left() const { return empty() ? 0 : size_ - pos_; }

  uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
  uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
  // A double from eight bytes, little-endian: every bit pattern, NaNs included.
  double raw_double() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // n bytes (zeros past the end).
  std::vector<uint8_t> bytes(size_t n) {
    std::vector<uint8_t> out(n, 0);
    for (size_t i = 0; i < n && !empty(); ++i) out[i] = data_[pos_++];
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A double that readers of numbers trip over: NaNs, infinities, the ends of
// the ranges that counters and indices are cut to, values not quite whole.
inline double special_double(uint8_t pick) {
  static const double kSpecials[] = {std::numeric_limits<double>::quiet_NaN(),
                                     -std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::max(),
                                     -std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::denorm_min(),
                                     -0.0,
                                     -1.0,
                                     2147483647.0,
                                     2147483648.0,
                                     -2147483649.0,
                                     4294967302.0,
                                     9007199254740993.0,
                                     1e19,
                                     5.5,
                                     -5.5,
                                     2.0000000001,
                                     6.9999999999,
                                     79.5,
                                     80.0,
                                     117.0,
                                     118.0,
                                     200.0,
                                     201.0};
  return kSpecials[pick % (sizeof kSpecials / sizeof kSpecials[0])];
}

// The writer of the same layout, for seed corpora.
class Output {
 public:
  void byte(uint8_t b) { bytes_.push_back(b); }
  void u16(uint16_t v) {
    byte(static_cast<uint8_t>(v));
    byte(static_cast<uint8_t>(v >> 8));
  }
  void raw_double(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  const std::vector<uint8_t>& data() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace fuzz
