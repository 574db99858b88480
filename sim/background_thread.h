// A thread of the product's own beside the one that steps: it takes no
// signals, so that Ctrl-C and the run's timers reach the stepping thread as
// they would with no other thread, and it carries a name (at most 15
// characters), which lists of the process's threads show.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace sim {

// Throws std::system_error when the system refuses the thread.
template <class Function>
std::thread background_thread(const char* name, Function&& function) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);  // the new thread is born with them blocked
  std::thread thread;
  try {
    thread = std::thread(std::forward<Function>(function));
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_setname_np(thread.native_handle(), name);
  return thread;
}

}  // namespace sim
