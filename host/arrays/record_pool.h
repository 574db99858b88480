// Records of one kind, each in a fixed-size slot of an address range that
// the pool reserves once, each slot headed by a tag word. Whether a pointer
// is a live record is then a range compare and a tag compare, with no table
// to look up: a pointer the pool never gave out lies outside the range or
// off a slot's start, and a given-back record carries the dead tag.
//
// A given-back slot waits in a quarantine of the most recent ones before
// it can hold a new record, so a record used after it was destroyed is
// still caught then; and since slots never go back to the system, reading
// the tag of a long-dead record is defined. Under AddressSanitizer the
// record part of a given-back slot is also poisoned, so code that reads a
// dead record without asking the pool is caught as well.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace host {

class RecordPool {
 public:
  // Up to `max_records` records of `record_bytes` each; the `quarantine`
  // most recently given back are kept from reuse. Nothing is reserved
  // before the first take(), so a pool can be a constant-initialised global.
  constexpr RecordPool(size_t record_bytes, size_t max_records, size_t quarantine, uint64_t live_tag)
      : record_bytes_(record_bytes), max_records_(max_records), quarantine_(quarantine), live_tag_(live_tag) {}
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  // Room for a new record, tagged live; null when the pool is full.
  void* take();
  // Tags the record dead (its object destroyed already) and quarantines it.
  void give_back(void* record);

  // Records live now.
  size_t live_count() const { return live_count_; }

 protected:
  struct Header {
    uint64_t tag;
    void* next_free;  // the next slot free for reuse, while this one is
  };
  static constexpr size_t kHeaderBytes = 16;
  static_assert(sizeof(Header) <= kHeaderBytes);

  static Header* header_of(const void* record) {
    return reinterpret_cast<Header*>(reinterpret_cast<uintptr_t>(record) - kHeaderBytes);
  }
  // The logarithm of a slot's size: the power of two that holds the header
  // and the record.
  static constexpr int slot_shift_for(size_t record_bytes) {
    return std::countr_zero(std::bit_ceil(kHeaderBytes + record_bytes));
  }

  size_t used_slots() const { return used_slots_; }
  uintptr_t first_record() const { return first_record_; }

 private:
  void reserve();
  void* fresh_slot();
  void free_for_reuse(void* record);

  size_t record_bytes_, max_records_, quarantine_;
  uint64_t live_tag_;
  size_t slot_bytes_ = 1;         // a power of two, header and record
  uintptr_t first_record_ = 0;    // the record part of the first slot
  size_t used_slots_ = 0;         // slots handed out so far
  size_t used_bytes_ = 0;         // the same, times slot_bytes_
  size_t committed_bytes_ = 0;    // made readable and writable so far
  size_t reserved_bytes_ = 0;
  void* free_list_ = nullptr;     // records out of quarantine, free for reuse
  void** quarantined_ = nullptr;  // a ring of `quarantine_` records, oldest at next_out_
  size_t quarantined_count_ = 0, next_out_ = 0;
  size_t live_count_ = 0;
};

// A pool of records of one type, whose size and live tag are known wherever
// its records are checked: the check takes the slot shift and the tag as
// constants, and loads only the pool's start and the slots in use.
template <size_t RecordBytes, uint64_t LiveTag>
class FixedRecordPool : public RecordPool {
 public:
  constexpr FixedRecordPool(size_t max_records, size_t quarantine)
      : RecordPool(RecordBytes, max_records, quarantine, LiveTag) {}

  // An offset off a slot's start rotates its low bits to the top, far past
  // the slots in use, so one compare checks the range and the alignment.
  bool live(const void* record) const {
    uintptr_t offset = reinterpret_cast<uintptr_t>(record) - first_record();
    return std::rotr(offset, kSlotShift) < used_slots() && header_of(record)->tag == LiveTag;
  }

 private:
  static constexpr int kSlotShift = slot_shift_for(RecordBytes);
};

}  // namespace host
