/*
 * Counts threads by walking Linux's /proc/self/task, which holds one entry per live thread, and
 * polls that count until it matches.
 */
#include "tests/support/thread_count.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace testing_support {

size_t threads_running() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

size_t threads_back_to(size_t n) {
  size_t now = threads_running();
  // After 2000 sleeps, at least two seconds, the last count is returned even if it differs from n,
  // so callers must compare.
  for (int tries = 0; now != n && tries < 2000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    now = threads_running();
  }
  return now;
}

}  // namespace testing_support
