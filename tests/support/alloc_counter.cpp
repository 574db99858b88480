/*
 * Replaces the C allocation functions and the global operator new and delete for the whole
 * process, adding one to a shared atomic counter for each call. In a plain build new reaches the
 * counter through the replaced malloc; under the address sanitizer new adds to it itself. A reader
 * takes the difference of two readings, so the counter never goes back.
 */
#include "tests/support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace {
std::atomic<size_t> count{0};
}

namespace testing_support {
size_t allocations() { return count.load(); }
}  // namespace testing_support

// malloc, calloc and realloc are counted too (the host's mxMalloc and
// mxCalloc, the C library's own buffers), except under the address
// sanitizer, whose allocator must stay the only one.
#if !defined(UNDER_ADDRESS_SANITIZER)
extern "C" {
// glibc's own entry points: calling malloc from inside malloc would recurse without end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
  count.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  count.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  count.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
}
#endif

void* operator new(size_t n) {
#if defined(UNDER_ADDRESS_SANITIZER)
  // Counted here only under the sanitizer; otherwise the malloc below counts, and each new would
  // count twice.
  count.fetch_add(1, std::memory_order_relaxed);
#endif
  // malloc(0) may return null, which would read as out of memory, so zero asks for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
#if defined(UNDER_ADDRESS_SANITIZER)
  count.fetch_add(1, std::memory_order_relaxed);
#endif
  return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
