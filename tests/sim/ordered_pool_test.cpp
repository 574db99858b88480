// An ordered pool gives its jobs back in the order they were handed over,
// whatever order its threads finish them in; an error of a job's work
// reaches the owner at that job's turn, after the jobs before it; and the
// pool's threads end at finish(), even when it throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <vector>

#include "sim/ordered_pool.h"
#include "tests/support/named_threads.h"

namespace {

constexpr const char* kThreadName = "pool test";

struct Job {
  int number = 0;
};

// Job 0's work waits until job 1's is done, so job 1 finishes first; job
// `failing` throws.
struct Work {
  int failing = -1;
  std::promise<void> second_done;
  std::shared_future<void> second = second_done.get_future().share();
  void operator()(Job& j) {
    if (j.number == 0) second.wait();
    if (j.number == 1) second_done.set_value();
    if (j.number == failing) throw std::runtime_error("job " + std::to_string(j.number) + " failed");
  }
};

std::vector<int> run_jobs(Work& work, int jobs, std::string& error) {
  std::vector<int> done;
  auto take = [&done](Job& j) { done.push_back(j.number); };
  sim::OrderedPool<Job> pool(3, 4, [&work](Job& j) { work(j); }, kThreadName);
  try {
    for (int k = 0; k < jobs; ++k) {
      pool.next(take).number = k;
      pool.hand_over();
    }
    pool.finish(take);
  } catch (const std::runtime_error& e) {
    error = e.what();
    pool.finish(take);  // the jobs after it
  }
  EXPECT_EQ(testing_support::threads_named_left(kThreadName), 0u);
  return done;
}

TEST(OrderedPool, GivesJobsBackInTheOrderHandedOver) {
  Work work;
  std::string error;
  EXPECT_EQ(run_jobs(work, 10, error), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(error, "");
}

TEST(OrderedPool, ThrowsAJobsErrorAtItsTurn) {
  Work work;
  work.failing = 6;
  std::string error;
  std::vector<int> done = run_jobs(work, 10, error);
  EXPECT_EQ(error, "job 6 failed");
  // Then the jobs handed over after it, still in order.
  ASSERT_GE(done.size(), 6u);
  EXPECT_EQ(std::vector<int>(done.begin(), done.begin() + 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(std::find(done.begin(), done.end(), 6), done.end());
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
}

}  // namespace
