// The host serves one caller at a time, so every call from Python into sim
// holds this lock. It never waits for the lock while holding Python's own,
// so a thread that runs steps with Python's lock given back (Block.run)
// and the threads waiting for it cannot block each other. The same thread
// may take it again (a block collected while another call converts its
// results).
#pragma once

#include <pybind11/pybind11.h>

#include <mutex>

namespace brimlow_python {

class HostLock {
 public:
  HostLock() {
    if (mutex().try_lock()) return;
    pybind11::gil_scoped_release waiting;
    mutex().lock();
  }
  ~HostLock() { mutex().unlock(); }
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;

 private:
  static std::recursive_mutex& mutex() {
    static std::recursive_mutex m;
    return m;
  }
};

}  // namespace brimlow_python
