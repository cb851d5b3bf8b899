/*
 * Checks the pool by what its caller can see: the order of results, the thread used, tasks that
 * overlap, the exception that comes out and calls made from inside a task. Thread timing differs
 * from run to run, so the checks ask only for what holds however the threads interleave.
 */
#include "run/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace docbase {
namespace {

TEST(WorkPool, ResultsComeInTheTasksOrderForAnyNumberOfJobs) {
  for (std::size_t jobs : {1u, 2u, 4u, 7u}) {
    WorkPool pool(jobs);
    // Counts 0 and 1 run inline whatever the jobs; 2 tasks among 7 jobs leave threads that wake
    // and find no index.
    for (std::size_t count : {0u, 1u, 2u, 100u, 1000u}) {
      const auto results = pool.map<std::string>(count, [](std::size_t i) {
        return std::to_string(i * i);
      });
      ASSERT_EQ(results.size(), count) << jobs;
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(results[i], std::to_string(i * i));
    }
  }
}

TEST(WorkPool, OneJobRunsEverythingOnTheCallingThreadInOrder) {
  WorkPool pool(1);
  std::vector<std::size_t> order;
  const auto caller = std::this_thread::get_id();
  pool.run(5, [&](std::size_t i) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    order.push_back(i);
  });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(WorkPool, TwoJobsRunTwoTasksAtOnce) {
  // Each task waits for the other to start: only two threads finish them.
  WorkPool pool(2);
  std::atomic<int> started{0};
  std::atomic<bool> met{true};
  pool.run(2, [&](std::size_t) {
    ++started;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (started.load() < 2) {
      // Were the tasks run one after the other, the first would wait forever; the deadline turns
      // that into a failed check.
      if (std::chrono::steady_clock::now() > deadline) {
        met = false;
        return;
      }
      std::this_thread::yield();
    }
  });
  EXPECT_TRUE(met.load());
}

TEST(WorkPool, TheFirstFailureInOrderReachesTheCaller) {
  for (std::size_t jobs : {1u, 2u, 4u}) {
    WorkPool pool(jobs);
    std::atomic<int> after_failure{0};
    try {
      pool.run(200, [&](std::size_t i) {
        // Task 3 runs in every case, as no lower index fails and could cause it to be skipped.
        // Tasks 7 and 150 may throw too or never start.
        if (i == 3 || i == 7 || i == 150) throw std::runtime_error("task " + std::to_string(i));
        if (i > 3) ++after_failure;
      });
      ADD_FAILURE() << "no exception with " << jobs << " jobs";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "task 3") << jobs;
    }
    // A loop stops at the failure.
    if (jobs == 1) {
      // With more jobs, tasks past 3 may finish before it throws, so their count is not fixed.
      EXPECT_EQ(after_failure.load(), 0);
    }
    // The pool serves again after a failure.
    EXPECT_EQ(pool.map<int>(3, [](std::size_t i) { return static_cast<int>(i); }),
              (std::vector<int>{0, 1, 2}));
  }
}

TEST(WorkPool, ATaskThatAsksForMoreWorkDoesItItself) {
  WorkPool pool(3);
  const auto sums = pool.map<std::size_t>(6, [&pool](std::size_t i) {
    // The inner call runs inline on the thread of its outer task; for i = 3 it yields 0, 1, 2, 3,
    // which sum to 6.
    const auto parts = pool.map<std::size_t>(i + 1, [](std::size_t j) { return j; });
    std::size_t sum = 0;
    for (std::size_t part : parts) sum += part;
    return sum;
  });
  EXPECT_EQ(sums, (std::vector<std::size_t>{0, 1, 3, 6, 10, 15}));
}

}  // namespace
}  // namespace docbase
