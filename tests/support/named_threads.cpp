/*
 * Counts threads by comparing a name with each task's comm entry, once or repeatedly until none is
 * left.
 */
#include "tests/support/named_threads.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace testing_support {

size_t threads_named(const std::string& name) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string line;
    n += std::getline(comm, line) && line == name;
  }
  return n;
}

size_t threads_named_left(const std::string& name) {
  // Gives up after 200 waits of 10 ms, about two seconds.
  for (int wait = 0; wait < 200 && threads_named(name) > 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return threads_named(name);
}

}  // namespace testing_support
