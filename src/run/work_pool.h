// A small pool of threads for the independent work of a stage.
//
// A stage hands it a count of tasks; they run on the pool's threads and on
// the calling one, and the call returns when all have ended. Whatever each
// task makes, it keeps in a place of its own (a slot of the caller's vector
// by its index), so the results come out in the tasks' order whatever the
// threads did. With one job there are no threads: every task runs on the
// calling thread, in order, as a plain loop would run it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace docbase {

class WorkPool {
 public:
  // jobs: the threads that work at once, the calling one among them.
  explicit WorkPool(std::size_t jobs);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  std::size_t jobs() const { return jobs_; }

  // Runs task(0) to task(count - 1) and returns when all have ended. When
  // tasks throw, the exception of the first of them in order is thrown
  // here, and the tasks after it that had not started yet never start (as
  // a loop would have stopped there). Called from inside a task, or while
  // another thread's call is running, the tasks run on the calling thread.
  void run(std::size_t count, const std::function<void(std::size_t)>& task);

  // The results of make(0) to make(count - 1), in that order.
  template <typename Result, typename Make>
  std::vector<Result> map(std::size_t count, Make make) {
    std::vector<Result> results(count);
    run(count, [&results, &make](std::size_t i) { results[i] = make(i); });
    return results;
  }

 private:
  struct Batch {
    const std::function<void(std::size_t)>* task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> failed_at{0};
    std::vector<std::exception_ptr> errors;
  };

  static void run_inline(std::size_t count, const std::function<void(std::size_t)>& task);
  static void work(Batch& batch);
  void serve();

  std::size_t jobs_;
  std::vector<std::thread> threads_;
  std::mutex calls_;  // one batch at a time
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  Batch* batch_ = nullptr;
  std::size_t generation_ = 0;
  std::size_t busy_ = 0;
  bool stopping_ = false;
};

}  // namespace docbase
