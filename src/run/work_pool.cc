/*
 * Runs numbered tasks on waiting threads and the calling one, all drawing the next index from one
 * shared counter. run() posts a batch and raises the generation under the mutex; each thread wakes
 * on the change, works until the indexes run out and counts itself off.
 */
#include "run/work_pool.h"

#include <algorithm>
#include <limits>

namespace docbase {

namespace {

// Set while a thread runs a task, so that a task that asks for more work
// does it itself instead of waiting for threads that are busy with it.
thread_local bool in_task = false;

constexpr std::size_t kNoFailure = std::numeric_limits<std::size_t>::max();

}  // namespace

WorkPool::WorkPool(std::size_t jobs) : jobs_(std::max<std::size_t>(1, jobs)) {
  threads_.reserve(jobs_ - 1);
  for (std::size_t i = 1; i < jobs_; ++i) threads_.emplace_back([this] { serve(); });
}

WorkPool::~WorkPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkPool::run_inline(std::size_t count, const std::function<void(std::size_t)>& task) {
  for (std::size_t i = 0; i < count; ++i) task(i);
}

void WorkPool::work(Batch& batch) {
  const bool was_in_task = in_task;
  in_task = true;
  while (true) {
    const std::size_t i = batch.next.fetch_add(1);
    if (i >= batch.count) break;
    // Indexes are drawn in rising order, so those before a failed one are already taken and still
    // run; one of them may yet fail and become the first.
    if (i > batch.failed_at.load()) continue;
    try {
      (*batch.task)(i);
    } catch (...) {
      batch.errors[i] = std::current_exception();
      std::size_t first = batch.failed_at.load();
      // A failed exchange reloads first, so the mark only falls: 3 replaces 7, and a later 150
      // leaves it.
      while (i < first && !batch.failed_at.compare_exchange_weak(first, i)) {
      }
    }
  }
  in_task = was_in_task;
}

void WorkPool::serve() {
  std::size_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    Batch* batch = batch_;
    lock.unlock();
    work(*batch);
    lock.lock();
    if (--busy_ == 0) done_.notify_all();
  }
}

void WorkPool::run(std::size_t count, const std::function<void(std::size_t)>& task) {
  // in_task is tested before the try_lock because this thread may already hold calls_, and trying
  // a std::mutex one owns is undefined.
  if (threads_.empty() || count <= 1 || in_task) return run_inline(count, task);
  std::unique_lock<std::mutex> call(calls_, std::try_to_lock);
  if (!call.owns_lock()) return run_inline(count, task);
  Batch batch;
  batch.task = &task;
  batch.count = count;
  batch.failed_at = kNoFailure;
  batch.errors.resize(count);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    batch_ = &batch;
    busy_ = threads_.size();
    ++generation_;
  }
  wake_.notify_all();
  work(batch);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The batch lives in this stack frame, so even a thread that found no index left must count
    // itself off first.
    done_.wait(lock, [&] { return busy_ == 0; });
    batch_ = nullptr;
  }
  for (const std::exception_ptr& error : batch.errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace docbase
