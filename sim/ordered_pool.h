// Jobs worked on by a few threads and taken back in the order they were
// handed over. The pool holds a fixed number of jobs, made once and used
// again and again, so that no more than that many are out at a time (which
// bounds the memory they hold) and a warm pool allocates nothing. One
// thread, the owner, fills and hands over jobs and takes them back; the
// pool's threads only work on them.
//
// The threads start when a second job is handed over while the first is
// still out: a run of a single job is worked on by the owner as it takes it
// back, with no thread started. They take no signals (each is blocked in
// them), so a signal reaches the owner as it would with no pool. An
// exception from the work is kept with its job and thrown to the owner as
// it takes the job back.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "sim/background_thread.h"

namespace sim {

template <class Job>
class OrderedPool {
 public:
  using Work = std::function<void(Job&)>;

  // `threads` threads (when they start) run `work` on each job handed over,
  // with at most `jobs` (at least two) out at once. They carry the name (at
  // most 15 chars), which lists of a process's threads show.
  OrderedPool(unsigned threads, size_t jobs, Work work, const char* name)
      : threads_wanted_(threads), name_(name), slots_(std::max<size_t>(jobs, 2)), work_(std::move(work)) {}
  // The threads end; jobs not taken back are dropped.
  ~OrderedPool() { stop(); }
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  // The next job to fill, then hand_over(). The jobs already worked on are
  // first given to `done` in order; when every job is out, the oldest is
  // waited for.
  template <class Done>
  Job& next(Done&& done) {
    while (taken_ < handed_ && oldest_ready()) take_oldest(done);
    if (handed_ - taken_ == slots_.size()) take_oldest(done);
    return slots_[handed_ % slots_.size()].job;
  }

  // The job next() gave, to the threads.
  void hand_over() {
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++handed_;
      wake = handed_ - begun_ > busy_;  // else a busy thread takes it next
    }
    if (!started_ && handed_ - taken_ >= 2) start();
    if (wake) work_ready_.notify_one();
  }

  // Every job handed over, in order, to `done` once worked on; then the
  // threads end, even when `done` throws.
  template <class Done>
  void finish(Done&& done) {
    struct Stopping {
      OrderedPool& pool;
      ~Stopping() { pool.stop(); }
    } stopping{*this};
    while (taken_ < handed_) take_oldest(done);
  }

  // The threads end once each has finished its job; jobs not taken back
  // are dropped. The pool takes no job after.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    taken_ = handed_;
  }

 private:
  struct Slot {
    Job job;
    bool ready = false;  // worked on, not yet taken back
    std::exception_ptr error;
  };

  // Starts the threads (sim/background_thread.h). A thread the system
  // refuses is done without: with none, the owner does the work.
  void start() {
    started_ = true;
    try {
      for (unsigned i = 0; i < threads_wanted_; ++i) threads_.push_back(background_thread(name_, [this] { serve(); }));
    } catch (const std::system_error&) {
    }
  }

  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_ready_.wait(lock, [this] { return stopping_ || begun_ < handed_; });
      if (stopping_) return;
      Slot& slot = slots_[begun_++ % slots_.size()];
      ++busy_;
      lock.unlock();
      work_on(slot);
      lock.lock();
      --busy_;
      slot.ready = true;
      job_ready_.notify_one();
    }
  }

  void work_on(Slot& slot) {
    try {
      work_(slot.job);
    } catch (...) {
      slot.error = std::current_exception();
    }
  }

  bool oldest_ready() {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[taken_ % slots_.size()].ready;
  }

  // The oldest job out, once worked on (here, with no threads), to `done`.
  template <class Done>
  void take_oldest(Done& done) {
    Slot& slot = slots_[taken_ % slots_.size()];
    if (threads_.empty()) work_on(slot);
    std::unique_lock<std::mutex> lock(mutex_);
    if (!threads_.empty() && !slot.ready) {
      if (begun_ < handed_) work_ready_.notify_all();  // no job waits for a busy thread while the owner waits
      job_ready_.wait(lock, [&slot] { return slot.ready; });
    }
    slot.ready = false;
    ++taken_;
    lock.unlock();
    if (slot.error) std::rethrow_exception(std::exchange(slot.error, nullptr));
    done(slot.job);
  }

  unsigned threads_wanted_;
  const char* name_;
  std::vector<Slot> slots_;
  Work work_;
  std::vector<std::thread> threads_;
  bool started_ = false;
  std::mutex mutex_;
  std::condition_variable work_ready_, job_ready_;
  // Jobs counted since the start; job k is in slot k % slots_.size().
  size_t handed_ = 0;  // handed over (the owner's, read by the threads under the lock)
  size_t begun_ = 0;   // taken by a thread, under the lock
  size_t busy_ = 0;    // threads working on a job, under the lock
  size_t taken_ = 0;   // taken back (the owner's alone)
  bool stopping_ = false;
};

}  // namespace sim
