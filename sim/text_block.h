// Text made in place: a writer asks for room ahead, writes into it through
// a pointer, and says where the text now ends. The block keeps its room
// when cleared, so text of the same length allocates nothing again, and
// unlike a string it fills no room with zeros before it is written.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace sim {

class TextBlock {
 public:
  // Where `n` more chars may be written at the end of the text.
  char* room(size_t n) {
    if (capacity_ - size_ < n) grow(size_ + n);
    return data_.get() + size_;
  }
  // The text now ends at `end`, within the room last asked for.
  void end_at(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  void clear() { size_ = 0; }
  std::string_view text() const { return {data_.get(), size_}; }

 private:
  void grow(size_t least) {
    size_t capacity = std::max(least, 2 * capacity_);
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

}  // namespace sim
