/*
 * Hands out fixed-size slots from one reserved address range. take prefers a slot from the free
 * list and otherwise carves the next one through fresh_slot, which reserves the range on first use
 * and opens it in steps. give_back tags the slot dead and puts it in a ring; once the ring is
 * full, each arrival pushes the oldest slot to the free list. Headers are never poisoned, so a
 * dead slot's tag stays readable.
 */
#include "host/arrays/record_pool.h"

#include <sys/mman.h>

#include <bit>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define HOST_POOL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_POOL_UNDER_ASAN 1
#endif
#endif
#ifdef HOST_POOL_UNDER_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define HOST_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HOST_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HOST_POOL_POISON(p, n) ((void)(p), (void)(n))
#define HOST_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace host {

namespace {

constexpr uint64_t kDeadTag = 0xDEADDEADDEADDEADull;
constexpr size_t kCommitStep = size_t{1} << 20;  // address space made usable at a time

}  // namespace

// The whole range is reserved inaccessible at once, so slots never move;
// it becomes usable a step at a time as records are taken.
void RecordPool::reserve() {
  // A 100-byte record with its 16-byte header needs 116 bytes and gets a 128-byte slot.
  slot_bytes_ = size_t{1} << slot_shift_for(record_bytes_);
  reserved_bytes_ = slot_bytes_ * max_records_;
  void* base = mmap(nullptr, reserved_bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) throw std::bad_alloc();
  quarantined_ = static_cast<void**>(std::calloc(quarantine_ ? quarantine_ : 1, sizeof(void*)));
  if (!quarantined_) throw std::bad_alloc();
  // Nonzero marks the pool as reserved, so it is set only after both allocations succeeded.
  first_record_ = reinterpret_cast<uintptr_t>(base) + kHeaderBytes;
#ifdef HOST_POOL_UNDER_ASAN
  // The leak checker reads the records for what they hold on the heap.
  __lsan_register_root_region(base, reserved_bytes_);
#endif
}

void* RecordPool::fresh_slot() {
  if (!first_record_) reserve();
  if (used_bytes_ + slot_bytes_ > reserved_bytes_) return nullptr;
  if (used_bytes_ + slot_bytes_ > committed_bytes_) {
    // The last step shrinks to what is left of the range.
    size_t grow = kCommitStep < reserved_bytes_ - committed_bytes_ ? kCommitStep : reserved_bytes_ - committed_bytes_;
    void* at = reinterpret_cast<void*>(first_record_ - kHeaderBytes + committed_bytes_);
    if (mprotect(at, grow, PROT_READ | PROT_WRITE) != 0) return nullptr;
    committed_bytes_ += grow;
  }
  void* record = reinterpret_cast<void*>(first_record_ + used_bytes_);
  used_bytes_ += slot_bytes_;
  ++used_slots_;
  return record;
}

void* RecordPool::take() {
  void* record = free_list_;
  if (record) {
    free_list_ = header_of(record)->next_free;
    HOST_POOL_UNPOISON(record, slot_bytes_ - kHeaderBytes);
  } else if (!(record = fresh_slot())) {
    return nullptr;
  }
  // Reused and fresh slots both get the live tag here, which makes live() accept them.
  header_of(record)->tag = live_tag_;
  header_of(record)->next_free = nullptr;
  ++live_count_;
  return record;
}

void RecordPool::free_for_reuse(void* record) {
  header_of(record)->next_free = free_list_;
  free_list_ = record;
}

void RecordPool::give_back(void* record) {
  header_of(record)->tag = kDeadTag;
  --live_count_;
  HOST_POOL_POISON(record, slot_bytes_ - kHeaderBytes);
  if (quarantine_ == 0) return free_for_reuse(record);
  if (quarantined_count_ == quarantine_) {
    // With a ring of 4 and next_out_ = 1, the record in place 1 is freed, the new one takes its
    // place, and place 2 is now the oldest.
    free_for_reuse(quarantined_[next_out_]);
    quarantined_[next_out_] = record;
    next_out_ = (next_out_ + 1) % quarantine_;
    return;
  }
  quarantined_[(next_out_ + quarantined_count_) % quarantine_] = record;
  ++quarantined_count_;
}

}  // namespace host
